// One-shot timers of the window thread: a wait that never blocks it.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

using TimerId = std::uint64_t;

class Timers {
 public:
  virtual ~Timers() = default;
  // Calls fire once, on the window thread from its message loop (a message box's
  // loop included), no sooner than the given milliseconds from now; never inside
  // Start. Returns a nonzero id, or 0 when no timer could be made: fire never runs.
  virtual TimerId Start(std::uint32_t milliseconds, std::function<void()> fire) = 0;
  // The timer never fires from now on; an id that fired or is unknown is ignored.
  virtual void Cancel(TimerId id) = 0;
};

}  // namespace qv
