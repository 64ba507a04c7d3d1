#include "platform/win32/timers_win.h"

#include <utility>

#include "platform/win32/message_pump_win.h"
#include "platform/win32/trace_win.h"
#include "platform/win32/window_class_win.h"

namespace qv::win {
namespace {

// <chrono> does not compile under -fexec-charset=GBK; the performance counter is
// what steady_clock reads on Windows anyway.
std::uint64_t NowUs() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart / frequency * 1000000 +
                                    now.QuadPart % frequency * 1000000 / frequency);
}

}  // namespace

WindowTimers::WindowTimers(const wchar_t* windowClass, const MessagePump* pump) : pump_(pump) {
  window_.Reset(MessageOnlyWindow(windowClass, &WindowTimers::Procedure, this));
  if (!window_) TraceFailure(L"CreateWindowExW timers");
}

WindowTimers::~WindowTimers() {
  if (!window_) return;
  for (const auto& [id, pending] : pending_) ::KillTimer(window_.Get(), static_cast<UINT_PTR>(id));
  ::SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

TimerId WindowTimers::Start(std::uint32_t milliseconds, std::function<void()> fire) {
  if (!window_ || !fire) return 0;
  const TimerId id = next_++;
  // Neither calls back before it returns: a posted message and WM_TIMER are both
  // taken only when the thread next looks at its queue. Below USER_TIMER_MINIMUM
  // SetTimer uses that minimum, so "now" is a posted message.
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-settimer
  if (milliseconds == 0) {
    if (!::PostMessageW(window_.Get(), kTimerDueMessage, static_cast<WPARAM>(id), 0)) {
      TraceFailure(L"PostMessageW timers");
      return 0;
    }
  } else if (::SetTimer(window_.Get(), static_cast<UINT_PTR>(id), milliseconds, nullptr) == 0) {
    TraceFailure(L"SetTimer");
    return 0;
  }
  pending_[id] = {NowUs() + std::uint64_t{milliseconds} * 1000, std::move(fire)};
  return id;
}

void WindowTimers::Cancel(TimerId id) {
  if (pending_.erase(id) == 0) return;
  // A WM_TIMER already taken into a queue, or a posted one, may still come: OnTimer
  // finds no entry.
  ::KillTimer(window_.Get(), static_cast<UINT_PTR>(id));
}

void WindowTimers::OnTimer(UINT_PTR rawId) {
  const auto id = static_cast<TimerId>(rawId);
  const auto found = pending_.find(id);
  if (found == pending_.end()) {
    ::KillTimer(window_.Get(), rawId);
    return;
  }
  // The system's timer ticks are coarse and may come a little early: the rest is
  // waited for with the same timer set anew.
  const std::uint64_t now = NowUs();
  if (now < found->second.dueUs) {
    const auto leftMs = static_cast<UINT>((found->second.dueUs - now + 999) / 1000);
    ::SetTimer(window_.Get(), rawId, leftMs, nullptr);
    return;
  }
  ::KillTimer(window_.Get(), rawId);
  std::function<void()> fire = std::move(found->second.fire);
  pending_.erase(found);
  if (pump_ != nullptr && pump_->Stopped()) return;
  fire();
}

LRESULT CALLBACK WindowTimers::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER || message == kTimerDueMessage) {
    if (auto* self = reinterpret_cast<WindowTimers*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      self->OnTimer(static_cast<UINT_PTR>(wParam));
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qv::win
