// The timers' contract against the Win32 timers: the test thread pumps its messages
// until what it waits for has fired, bounded by a deadline far beyond any delay here.
#include "contract/timers_contract.h"
#include "platform/win32/timers_win.h"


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

}  // namespace
}  // namespace qv::contract
