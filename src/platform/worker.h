// Work that leaves the window thread: a task runs on another thread and its result
// comes back to the window thread through the message loop.
#pragma once

#include <cstdint>
#include <functional>

#include "text/text.h"

namespace qv {

using WorkId = std::uint64_t;

// What a task sees of its own cancellation. The hook is how a blocked call is cut
// short: it runs on the cancelling thread, under the scope's lock.
class CancelScope {
 public:
  virtual ~CancelScope() = default;
  // Arms the hook; when the work is already cancelled, runs it at once.
  virtual void Arm(std::function<void()> hook) = 0;
  // Disarms it; false when it ran (or runs now, in which case this waits for it).
  virtual bool Disarm() = 0;
  [[nodiscard]] virtual bool Cancelled() = 0;
};

class Worker {
 public:
  using Task = std::function<Bytes(CancelScope& scope)>;
  using Done = std::function<void(Bytes result)>;
  virtual ~Worker() = default;
  // Runs task off the window thread; done gets its result on the window thread, from
  // its message loop, never inside Run. Returns a nonzero id, 0 when the work could
  // not start (done never runs).
  virtual WorkId Run(Task task, Done done) = 0;
  // done never runs from now on; the task's armed hook runs so that it ends soon.
  virtual void Cancel(WorkId id) = 0;
  // Cancel for every task that has not delivered; used on the way out.
  virtual void CancelAll() = 0;
};

}  // namespace qv
