#include "fakes/fake_worker.h"

#include <algorithm>
#include <utility>

namespace qv::testing {

void FakeCancelScope::Arm(std::function<void()> hook) {
  if (cancelled) {
    hookRan = true;
    hook();
    return;
  }
  hook_ = std::move(hook);
}

bool FakeCancelScope::Disarm() {
  hook_ = nullptr;
  return !hookRan;
}

void FakeCancelScope::Cancel() {
  cancelled = true;
  if (hook_) {
    hookRan = true;
    std::exchange(hook_, nullptr)();
  }
}

FakeWorker::FakeWorker() : saved_(Installed().worker) { Installed().worker = this; }

FakeWorker::~FakeWorker() { Installed().worker = saved_; }

WorkId FakeWorker::Run(Task task, Done done) {
  if (refuse) return 0;
  auto scope = std::make_shared<FakeCancelScope>();
  scopes.push_back(scope);
  const WorkId id = next_++;
  pending_.push_back({id, std::move(task), std::move(done), std::move(scope)});
  return id;
}

void FakeWorker::Cancel(WorkId id) {
  const auto at = std::find_if(pending_.begin(), pending_.end(),
                               [id](const Work& work) { return work.id == id; });
  if (at == pending_.end()) return;
  const std::shared_ptr<FakeCancelScope> scope = at->scope;
  pending_.erase(at);
  scope->Cancel();
}

void FakeWorker::CancelAll() {
  while (!pending_.empty()) Cancel(pending_.front().id);
}

bool FakeWorker::CompleteAt(std::size_t index) {
  Work work = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  work.task(*work.scope);
  work.done();
  return true;
}

bool FakeWorker::CompleteNext() { return !pending_.empty() && CompleteAt(0); }

bool FakeWorker::Complete(WorkId id) {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].id == id) return CompleteAt(i);
  }
  return false;
}

void FakeWorker::CompleteAll() {
  while (CompleteNext()) {
  }
}

std::vector<WorkId> FakeWorker::PendingIds() const {
  std::vector<WorkId> ids;
  for (const Work& work : pending_) ids.push_back(work.id);
  return ids;
}

}  // namespace qv::testing
