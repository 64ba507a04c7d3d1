// The worker on Windows: a thread per task, its end posted to a message-only window
// of the window thread, so that done runs from that thread's message loop.
#pragma once

#include "platform/win32/windows_include.h"

#include <map>
#include <memory>

#include "platform/win32/handle.h"
#include "platform/worker.h"

namespace qv::win {

class ThreadWorker final : public Worker {
 public:
  // Made on the window thread: its window belongs to the thread that makes it.
  ThreadWorker();
  // Cancels what runs; a thread still running keeps only its own share of the work.
  ~ThreadWorker() override;
  ThreadWorker(const ThreadWorker&) = delete;
  ThreadWorker& operator=(const ThreadWorker&) = delete;

  WorkId Run(Task task, Done done) override;
  void Cancel(WorkId id) override;
  void CancelAll() override;

  struct Work;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Deliver(WorkId id);

  WindowHandle window_;
  std::map<WorkId, std::shared_ptr<Work>> running_;  // the window thread's alone
  WorkId next_ = 1;
};

}  // namespace qv::win
