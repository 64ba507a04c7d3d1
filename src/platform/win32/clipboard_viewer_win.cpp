#include "platform/win32/clipboard_viewer_win.h"

#include <utility>

#include "platform/win32/message_pump_win.h"

namespace qv::win {
namespace {

// Run-wide: there is one main window.
struct ClipboardChain {
  HWND window = nullptr;
  bool joined = false;
  WNDPROC PrevWindowProc = nullptr;
  HWND NextClipboardViewer = nullptr;
  std::function<void()> onNotification;
};

ClipboardChain chain;

}  // namespace

void JoinClipboardChain(HWND window, std::function<void()> onNotification) {
  chain.window = window;
  chain.onNotification = std::move(onNotification);
  // SetClipboardViewer sends the first WM_DRAWCLIPBOARD before it returns, while
  // the window's own procedure is still in place: that one is not examined.
  chain.NextClipboardViewer = ::SetClipboardViewer(window);
  chain.joined = true;
  // The pointer-sized call: SetWindowLong would cut a 64-bit procedure address.
  chain.PrevWindowProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MonitorWindowProc)));
}

void LeaveClipboardChain() {
  if (!chain.joined) return;
  chain.joined = false;
  ::ChangeClipboardChain(chain.window, chain.NextClipboardViewer);
  chain.NextClipboardViewer = nullptr;
  chain.onNotification = nullptr;
}

LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (EventHandlingStopped() || chain.PrevWindowProc == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  // The viewer protocol: each viewer passes WM_DRAWCLIPBOARD on and keeps its
  // successor up to date, or the viewers registered before ours go deaf.
  // https://learn.microsoft.com/windows/win32/dataxchg/using-the-clipboard
  if (message == WM_DRAWCLIPBOARD) {
    // Passed on before the examination, which may sit in a message box for long.
    if (chain.NextClipboardViewer != nullptr) {
      ::SendMessageW(chain.NextClipboardViewer, message, wParam, lParam);
    }
    if (chain.onNotification) {
      std::function<void()> notify = chain.onNotification;
      notify();
    }
  } else if (message == WM_CHANGECBCHAIN) {
    HWND removed = reinterpret_cast<HWND>(wParam);
    if (removed == chain.NextClipboardViewer) {
      chain.NextClipboardViewer = reinterpret_cast<HWND>(lParam);
    } else if (chain.NextClipboardViewer != nullptr) {
      ::SendMessageW(chain.NextClipboardViewer, message, wParam, lParam);
    }
  }
  return ::CallWindowProcW(chain.PrevWindowProc, window, message, wParam, lParam);
}

}  // namespace qv::win
