// One-shot timers of the window thread on Win32: a message-only window of their own,
// one SetTimer each, fired from WM_TIMER by whatever loop runs the thread (a message
// box's included). A timer of 0 ms is a message posted to that window instead.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/timers.h"
#include "platform/win32/handle.h"
#include "platform/win32/windows_include.h"

namespace qv::win {

class MessagePump;

// Posted to the timers' window for a timer of 0 ms, its id in wParam: SetTimer would
// make it wait for the system's next tick, 10 ms or more.
inline constexpr UINT kTimerDueMessage = WM_APP + 2;

class WindowTimers final : public Timers {
 public:
  // Makes the window on the calling thread, which becomes the thread the timers fire
  // on. Once the pump (when given) has stopped, nothing fires.
  explicit WindowTimers(const wchar_t* windowClass, const MessagePump* pump = nullptr);
  ~WindowTimers() override;
  WindowTimers(const WindowTimers&) = delete;
  WindowTimers& operator=(const WindowTimers&) = delete;

  TimerId Start(std::uint32_t milliseconds, std::function<void()> fire) override;
  void Cancel(TimerId id) override;
  [[nodiscard]] HWND Window() const { return window_.Get(); }

 private:
  struct Pending {
    std::uint64_t dueUs;  // on the performance counter, in microseconds
    std::function<void()> fire;
  };
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR id);

  const MessagePump* pump_;
  WindowHandle window_;
  std::map<TimerId, Pending> pending_;
  TimerId next_ = 1;
};

}  // namespace qv::win
