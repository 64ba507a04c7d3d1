#include "platform/win32/waits_win.h"

#include "platform/win32/handle.h"
#include "platform/win32/windows_include.h"

namespace qv::win {
namespace {

// QS_KEY through QS_HOTKEY: every kind of queued input except raw input.
constexpr DWORD kWakeMask = 0xFF;

}  // namespace

void TimerWait::WaitPumping(std::int64_t dueTime) {
  KernelHandle timer(::CreateWaitableTimerA(nullptr, FALSE, nullptr));
  if (!timer) return;
  LARGE_INTEGER due;
  due.QuadPart = dueTime;  // negative: relative to now, in 100-ns units
  if (!::SetWaitableTimer(timer.Get(), &due, 0, nullptr, nullptr, FALSE)) return;
  HANDLE handles[] = {timer.Get()};
  for (;;) {
    DWORD woken = ::MsgWaitForMultipleObjects(1, handles, FALSE, INFINITE, kWakeMask);
    if (woken != WAIT_OBJECT_0 + 1) break;  // the timer fired, or the wait failed
    // Input only wakes the wait when it is new since the queue was last looked at,
    // so a WM_QUIT that ProcessPendingEvents leaves queued does not spin here.
    desktop_.ProcessPendingEvents();
  }
}

}  // namespace qv::win
