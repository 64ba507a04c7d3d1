#include "platform/win32/clipboard_listener_win.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/trace_win.h"

namespace qv::win {
namespace {

constexpr UINT_PTR kListenerSubclassId = 0x43424C53;  // one subclass per window and id

}  // namespace

ClipboardListener::~ClipboardListener() {
  Stop();
  Unhook();
}

bool ClipboardListener::Start(HWND window, std::function<void()> onUpdate) {
  Stop();
  if (window_ != window) Unhook();
  window_ = window;
  onUpdate_ = std::move(onUpdate);
  // A subclass rather than a replaced GWLP_WNDPROC: it chains with the window's
  // other subclasses in any order and carries this object as its reference data.
  if (!hooked_) {
    hooked_ = ::SetWindowSubclass(window, &ClipboardListener::SubclassProc, kListenerSubclassId,
                                  reinterpret_cast<DWORD_PTR>(this)) != FALSE;
  }
  // A listener, not a viewer in the chain: the system posts WM_CLIPBOARDUPDATE to each
  // listener itself, so no other program waits on this one, and a process that dies
  // leaves nothing broken behind. Windows Vista and later; linked as any user32 call.
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-addclipboardformatlistener
  listening_ = ::AddClipboardFormatListener(window) != FALSE;
  if (!listening_) {
    TraceFailure(L"AddClipboardFormatListener");
    onUpdate_ = nullptr;
  }
  return listening_;
}

void ClipboardListener::Stop() {
  if (!listening_) return;
  listening_ = false;
  if (!::RemoveClipboardFormatListener(window_)) TraceFailure(L"RemoveClipboardFormatListener");
  onUpdate_ = nullptr;
}

void ClipboardListener::Unhook() {
  if (!hooked_) return;
  hooked_ = false;
  if (::IsWindow(window_)) {
    ::RemoveWindowSubclass(window_, &ClipboardListener::SubclassProc, kListenerSubclassId);
  }
}

LRESULT CALLBACK ClipboardListener::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<ClipboardListener*>(data);
  if (message == WM_NCDESTROY) {
    // The subclass has to go before the window does; the system drops a destroyed
    // window from its listeners by itself.
    self->listening_ = false;
    self->Unhook();
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  if (message == WM_CLIPBOARDUPDATE && self->listening_ && !self->pump_.Stopped() &&
      self->onUpdate_) {
    // A copy of the callback: what it runs may stop the listener. The message goes
    // on to the window's other subclasses and its own procedure all the same.
    std::function<void()> notify = self->onUpdate_;
    notify();
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace qv::win
