// The timers' contract against the Win32 timers: the test thread pumps its messages
// until what it waits for has fired, bounded by a deadline far beyond any delay here.
#include "contract/timers_contract.h"
#include "platform/win32/timers_win.h"

#include <string>
#include <vector>

namespace qv::contract {
namespace {

struct WindowsHarness {
  win::WindowTimers timers{L"QuorvexContractTimers"};

  Timers& Get() { return timers; }
  bool RunUntil(const std::function<bool()>& condition) {
    const ULONGLONG deadline = ::GetTickCount64() + 20000;
    while (!condition()) {
      if (::GetTickCount64() > deadline) return false;
      // Woken by any message, WM_TIMER included; 100 ms only bounds a missed wake.
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
    return true;
  }
  // The performance counter, as the timers themselves measure.
  std::uint64_t NowMs() {
    LARGE_INTEGER frequency, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart / frequency.QuadPart * 1000 +
                                      now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, TimersContract, WindowsHarness);

// A timer of no delay fires at the loop's next look at the queue, before what was
// posted after it, not at the system's next timer tick; one cancelled meanwhile
// stays silent.
TEST(Win32Timers, NoDelayFiresBeforeWhatWasPostedAfterIt) {
  WindowsHarness harness;
  std::vector<std::string> order;
  harness.timers.Start(0, [&] { order.push_back("first"); });
  const TimerId cancelled = harness.timers.Start(0, [&] { order.push_back("cancelled"); });
  harness.timers.Start(0, [&] { order.push_back("second"); });
  harness.timers.Cancel(cancelled);
  constexpr UINT kMarker = WM_APP + 50;
  ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), kMarker, 0, 0));
  // Taken in the queue's order, as any loop takes them.
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kMarker) break;
    ::DispatchMessageW(&message);
  }
  order.push_back("posted after");
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted after"}));
}

}  // namespace
}  // namespace qv::contract
