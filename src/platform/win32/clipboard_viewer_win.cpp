#include "platform/win32/clipboard_viewer_win.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/trace_win.h"

namespace qv::win {
namespace {

constexpr UINT_PTR kMonitorSubclassId = 0x43425657;  // one subclass per window and id

}  // namespace

ClipboardViewer::~ClipboardViewer() {
  Leave();
  Unhook();
}

void ClipboardViewer::Join(HWND window, std::function<void()> onNotification) {
  Leave();
  if (window_ != window) Unhook();
  window_ = window;
  onNotification_ = std::move(onNotification);
  // SetClipboardViewer sends the first WM_DRAWCLIPBOARD before it returns, while
  // the window's own procedure is still alone: that one is not examined.
  NextClipboardViewer = ::SetClipboardViewer(window);
  joined_ = true;
  // A subclass rather than a replaced GWLP_WNDPROC: it chains with the window's
  // other subclasses in any order and carries this object as its reference data.
  if (!hooked_) {
    hooked_ = ::SetWindowSubclass(window, &ClipboardViewer::SubclassProc, kMonitorSubclassId,
                                  reinterpret_cast<DWORD_PTR>(this)) != FALSE;
  }
}

void ClipboardViewer::Leave() {
  if (!joined_) return;
  joined_ = false;
  if (!::ChangeClipboardChain(window_, NextClipboardViewer)) TraceFailure(L"ChangeClipboardChain");
  NextClipboardViewer = nullptr;
  onNotification_ = nullptr;
}

void ClipboardViewer::Unhook() {
  if (!hooked_) return;
  hooked_ = false;
  if (::IsWindow(window_)) {
    ::RemoveWindowSubclass(window_, &ClipboardViewer::SubclassProc, kMonitorSubclassId);
  }
}

LRESULT CALLBACK ClipboardViewer::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<ClipboardViewer*>(data);
  if (message == WM_NCDESTROY) {
    // The subclass has to go before the window does.
    self->Unhook();
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  if (self->pump_.Stopped()) return ::DefSubclassProc(window, message, wParam, lParam);
  // The viewer protocol: each viewer passes WM_DRAWCLIPBOARD on and keeps its
  // successor up to date, or the viewers registered before ours go deaf.
  // https://learn.microsoft.com/windows/win32/dataxchg/using-the-clipboard
  if (message == WM_DRAWCLIPBOARD) {
    // Passed on before the examination, which may sit in a message box for long.
    if (self->NextClipboardViewer != nullptr) {
      ::SendMessageW(self->NextClipboardViewer, message, wParam, lParam);
    }
    if (self->onNotification_) {
      // A copy: the examination may leave the chain, which clears the member.
      std::function<void()> notify = self->onNotification_;
      notify();
    }
  } else if (message == WM_CHANGECBCHAIN) {
    HWND removed = reinterpret_cast<HWND>(wParam);
    if (removed == self->NextClipboardViewer) {
      self->NextClipboardViewer = reinterpret_cast<HWND>(lParam);
    } else if (self->NextClipboardViewer != nullptr) {
      ::SendMessageW(self->NextClipboardViewer, message, wParam, lParam);
    }
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace qv::win
