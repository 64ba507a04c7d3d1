// Work that leaves the window thread: a task runs on another thread and its end is
// told to the window thread through the message loop.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

using WorkId = std::uint64_t;

// What a task sees of its own cancellation. The hook is how a blocked call is cut
// short: it runs on the cancelling thread, under the scope's lock.
class CancelScope {
 public:
  virtual ~CancelScope() = default;
  // Arms the hook; when the work is cancelled already, runs it at once.
  virtual void Arm(std::function<void()> hook) = 0;
  // Disarms it; false when it has run (a hook running now is waited for).
  virtual bool Disarm() = 0;
  [[nodiscard]] virtual bool Cancelled() = 0;
};

class Worker {
 public:
  // Runs off the window thread; what it writes into its captures is what done reads.
  using Task = std::function<void(CancelScope& scope)>;
  using Done = std::function<void()>;
  virtual ~Worker() = default;
  // Starts task off the window thread. done runs on the window thread, from its
  // message loop (a message box's loop too), after the task has returned and with
  // all it wrote in view; never inside Run. Returns a nonzero id, or 0 when the work
  // could not start: then neither runs.
  virtual WorkId Run(Task task, Done done) = 0;
  // done never runs from now on, and the task's armed hook runs so that a blocked
  // call ends soon. An id that delivered or is unknown is ignored.
  virtual void Cancel(WorkId id) = 0;
  // Cancel for every task that has not delivered; used on the way out.
  virtual void CancelAll() = 0;
};

}  // namespace qv
