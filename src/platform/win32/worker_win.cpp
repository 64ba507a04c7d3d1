#include "platform/win32/worker_win.h"

#include <cassert>
#include <utility>

#include "platform/win32/window_class_win.h"

namespace qv::win {
namespace {

constexpr wchar_t kWorkerClass[] = L"QuorvexWorker";
constexpr UINT kWorkDoneMessage = WM_APP + 1;

// Held while the lock is taken; SRW locks need no clean-up.
class LockScope {
 public:
  explicit LockScope(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
  ~LockScope() { ::ReleaseSRWLockExclusive(&lock_); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  SRWLOCK& lock_;
};

}  // namespace

// Shared by the window thread and the task's thread; the lock guards the hook, the
// flags and, through finished, the task's writes that done reads.
struct ThreadWorker::Work final : CancelScope {
  WorkId id = 0;
  HWND window = nullptr;
  Task task;
  Done done;
  SRWLOCK lock = SRWLOCK_INIT;
  std::function<void()> hook;
  bool cancelled = false;
  bool hookRan = false;
  bool finished = false;

  void Arm(std::function<void()> armed) override {
    LockScope held(lock);
    if (cancelled) {
      hookRan = true;
      armed();
      return;
    }
    hook = std::move(armed);
  }
  bool Disarm() override {
    LockScope held(lock);
    hook = nullptr;
    return !hookRan;
  }
  bool Cancelled() override {
    LockScope held(lock);
    return cancelled;
  }
  void Cancel() {
    LockScope held(lock);
    cancelled = true;
    if (hook) {
      hookRan = true;
      std::exchange(hook, nullptr)();
    }
  }
};

namespace {

DWORD WINAPI RunWork(void* parameter) {
  std::unique_ptr<std::shared_ptr<ThreadWorker::Work>> owned(
      static_cast<std::shared_ptr<ThreadWorker::Work>*>(parameter));
  ThreadWorker::Work& work = **owned;
  work.task(work);
  {
    LockScope held(work.lock);
    work.finished = true;
  }
  // Fails once the window is gone, at the program's end: nobody waits then.
  ::PostMessageW(work.window, kWorkDoneMessage, 0, static_cast<LPARAM>(work.id));
  return 0;
}

}  // namespace

ThreadWorker::ThreadWorker()
    : window_(MessageOnlyWindow(kWorkerClass, &ThreadWorker::WindowProc, this)) {}

ThreadWorker::~ThreadWorker() {
  CancelAll();
  if (window_) ::SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

WorkId ThreadWorker::Run(Task task, Done done) {
  if (!window_) return 0;
  auto work = std::make_shared<Work>();
  work->id = next_++;
  work->window = window_.Get();
  work->task = std::move(task);
  work->done = std::move(done);
  auto* parameter = new std::shared_ptr<Work>(work);
  KernelHandle thread(::CreateThread(nullptr, 0, &RunWork, parameter, 0, nullptr));
  if (!thread) {
    delete parameter;
    return 0;
  }
  running_.emplace(work->id, std::move(work));
  return next_ - 1;
}

void ThreadWorker::Cancel(WorkId id) {
  const auto found = running_.find(id);
  if (found == running_.end()) return;
  const std::shared_ptr<Work> work = std::move(found->second);
  running_.erase(found);
  work->Cancel();
}

void ThreadWorker::CancelAll() {
  while (!running_.empty()) Cancel(running_.begin()->first);
}

void ThreadWorker::Deliver(WorkId id) {
  const auto found = running_.find(id);
  if (found == running_.end()) return;  // cancelled meanwhile
  const std::shared_ptr<Work> work = std::move(found->second);
  running_.erase(found);
  {
    // Taking the lock makes what the task wrote before it let go visible here; the
    // end is posted only after the task has let go.
    LockScope held(work->lock);
    assert(work->finished);
  }
  Done done = std::move(work->done);
  work->task = nullptr;
  done();
}

LRESULT CALLBACK ThreadWorker::WindowProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  if (message == kWorkDoneMessage) {
    auto* self = reinterpret_cast<ThreadWorker*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) self->Deliver(static_cast<WorkId>(lParam));
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qv::win
