// Work that runs when the test says so, on the test's thread: the task first, then
// its done, as the window thread would get it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime.h"
#include "platform/worker.h"

namespace qv::testing {

class FakeCancelScope final : public CancelScope {
 public:
  void Arm(std::function<void()> hook) override;
  bool Disarm() override;
  bool Cancelled() override { return cancelled; }
  void Cancel();

  bool cancelled = false;
  bool hookRan = false;

 private:
  std::function<void()> hook_;
};

class FakeWorker final : public Worker {
 public:
  // Installs itself as Installed().worker; the previous one comes back on destruction.
  FakeWorker();
  ~FakeWorker() override;
  FakeWorker(const FakeWorker&) = delete;
  FakeWorker& operator=(const FakeWorker&) = delete;

  WorkId Run(Task task, Done done) override;
  void Cancel(WorkId id) override;
  void CancelAll() override;

  // Runs the oldest pending task, then its done; false when none is pending.
  bool CompleteNext();
  // The same for one task by id (its task runs now, whatever came before it).
  bool Complete(WorkId id);
  // Completes tasks, those their dones start included, until none is pending.
  void CompleteAll();
  [[nodiscard]] std::size_t Pending() const { return pending_.size(); }
  // Ids of the pending tasks, oldest first.
  [[nodiscard]] std::vector<WorkId> PendingIds() const;
  // The scopes of every task started, cancelled ones included, by id order.
  std::vector<std::shared_ptr<FakeCancelScope>> scopes;
  bool refuse = false;  // Run fails (returns 0)

 private:
  struct Work {
    WorkId id;
    Task task;
    Done done;
    std::shared_ptr<FakeCancelScope> scope;
  };
  bool CompleteAt(std::size_t index);

  std::vector<Work> pending_;
  WorkId next_ = 1;
  Worker* saved_;
};

}  // namespace qv::testing
