// A stand-in for the pumping wait: nothing sleeps. Each wait is recorded, moves a
// fake clock on by its due time and may run a callback in its middle, as window
// messages dispatched during a real wait would.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fakes/fake_desktop.h"
#include "platform/runtime.h"

namespace qv::testing {

class FakeWaits final : public Waits {
 public:
  // Installs itself as Installed().waits; the previous one comes back on destruction.
  // With a clock, that clock moves on with every wait (whole seconds).
  explicit FakeWaits(FakeClock* clock = nullptr);
  ~FakeWaits() override;
  FakeWaits(const FakeWaits&) = delete;
  FakeWaits& operator=(const FakeWaits&) = delete;

  std::vector<std::int64_t> dueTimes;  // as given, 100-ns units
  std::int64_t elapsed = 0;            // 100-ns units waited so far
  // Runs inside wait number index (0-based, counted over all waits), before the
  // wait ends; a nested run started here records its own waits meanwhile.
  std::function<void(std::size_t index)> whileWaiting;

  void WaitPumping(std::int64_t dueTime) override;

 private:
  FakeClock* clock_;
  Waits* saved_;
};

}  // namespace qv::testing
