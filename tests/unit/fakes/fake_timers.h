// Timers on a fake clock: nothing fires until the test moves the clock on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime.h"
#include "platform/timers.h"

namespace qv::testing {

class FakeTimers final : public Timers {
 public:
  // Installs itself as Installed().timers; the previous one comes back on destruction.
  FakeTimers();
  ~FakeTimers() override;
  FakeTimers(const FakeTimers&) = delete;
  FakeTimers& operator=(const FakeTimers&) = delete;

  TimerId Start(std::uint32_t milliseconds, std::function<void()> fire) override;
  void Cancel(TimerId id) override;

  // Moves the clock on by milliseconds, firing every timer that falls due on the way
  // in the order of its due time (then of its start), at its due time: a timer that a
  // fired one starts fires too when it falls due within the step.
  void Advance(std::uint64_t milliseconds);
  // Moves the clock to the next due time and fires what is due then; false when no
  // timer is pending.
  bool FireNext();
  [[nodiscard]] std::size_t Pending() const { return pending_.size(); }
  // The delay each Start asked for, in order.
  std::vector<std::uint32_t> started;
  std::uint64_t now = 0;  // milliseconds
  bool refuse = false;    // Start fails (returns 0)

 private:
  struct Timer {
    TimerId id;
    std::uint64_t due;
    std::function<void()> fire;
  };
  std::vector<Timer> pending_;
  TimerId next_ = 1;
  Timers* saved_;
};

}  // namespace qv::testing
