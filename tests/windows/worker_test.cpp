// The thread worker held to the worker's contract, and what only threads can show: a
// task blocked in a call is cut short by its hook while the window thread goes on.
#include <atomic>

#include "contract/worker_contract.h"
#include "platform/win32/handle.h"
#include "platform/win32/worker_win.h"
#include "test_window.h"

namespace qv::contract {
namespace {

constexpr DWORD kSettleMs = 5000;

// Pumps the thread's messages until the predicate holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  const ULONGLONG end = ::GetTickCount64() + limitMs;
  while (!done()) {
    if (::GetTickCount64() >= end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    wintest::Pump();
  }
  return true;
}

struct ThreadHarness {
  win::ThreadWorker threads;
  Worker& worker() { return threads; }
  // What never happens is given the whole time to happen.
  bool SettleUntil(const std::function<bool()>& done) { return PumpUntil(done, kSettleMs); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, WorkerContract, ThreadHarness);

TEST(ThreadWorker, TasksRunOffTheCallingThread) {
  win::ThreadWorker worker;
  const DWORD caller = ::GetCurrentThreadId();
  DWORD taskThread = caller;
  DWORD doneThread = 0;
  bool delivered = false;
  worker.Run([&taskThread](CancelScope&) { taskThread = ::GetCurrentThreadId(); },
             [&] {
               doneThread = ::GetCurrentThreadId();
               delivered = true;
             });
  ASSERT_TRUE(PumpUntil([&] { return delivered; }, kSettleMs));
  EXPECT_NE(taskThread, caller);
  EXPECT_EQ(doneThread, caller);
}

TEST(ThreadWorker, CancelRunsTheHookOfABlockedTaskAndItsDoneNeverComes) {
  win::ThreadWorker worker;
  // Stands for a blocked WinINet call: the hook "closes the handle" by signalling.
  win::KernelHandle unblock(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<bool> armed{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> returned{false};
  bool delivered = false;
  HANDLE event = unblock.Get();
  const WorkId id = worker.Run(
      [&, event](CancelScope& scope) {
        scope.Arm([event] { ::SetEvent(event); });
        armed = true;
        ::WaitForSingleObject(event, 30000);
        sawCancel = scope.Cancelled();
        EXPECT_FALSE(scope.Disarm());  // the hook ran: the handle is not ours to close
        returned = true;
      },
      [&delivered] { delivered = true; });
  ASSERT_TRUE(PumpUntil([&] { return armed.load(); }, kSettleMs));

  worker.Cancel(id);

  ASSERT_TRUE(PumpUntil([&] { return returned.load(); }, kSettleMs));
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(PumpUntil([&] { return delivered; }, 500));
}

}  // namespace
}  // namespace qv::contract
