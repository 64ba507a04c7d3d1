#include "platform/win32/controls_win.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/clipboard_win.h"
#include "platform/win32/handle.h"
#include "platform/win32/message_pump_win.h"

namespace qv::win {
namespace {

constexpr UINT_PTR kSubclassId = 0x5157;
// The wrapper, for the parent to find from a notification's sender. A property, since
// comctl32 exports GetWindowSubclass by ordinal only.
constexpr wchar_t kWrapperProperty[] = L"QuorvexControl";

std::wstring ClipboardUnicodeText(HWND owner) {
  OpenClipboardScope open(OpenClipboardRetrying(owner));
  if (!open) return {};
  GlobalLockScope lock(::GetClipboardData(CF_UNICODETEXT));
  if (lock.Data() == nullptr) return {};
  std::wstring_view block(static_cast<const wchar_t*>(lock.Data()), lock.Size() / sizeof(wchar_t));
  return std::wstring(block.substr(0, block.find(L'\0')));
}

}  // namespace

std::wstring JoinLines(std::wstring_view text) {
  std::wstring joined;
  joined.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      joined.push_back(L' ');
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      joined.push_back(c);
    }
  }
  return joined;
}

ControlWindow::ControlWindow(HWND window, const MessagePump* pump) : window_(window), pump_(pump) {
  if (window_ != nullptr) {
    ::SetPropW(window_, kWrapperProperty, this);
    ::SetWindowSubclass(window_, &ControlWindow::SubclassProc, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
  }
}

ControlWindow::~ControlWindow() {
  if (window_ != nullptr && ::IsWindow(window_)) {
    ::RemoveWindowSubclass(window_, &ControlWindow::SubclassProc, kSubclassId);
    ::RemovePropW(window_, kWrapperProperty);
  }
}

bool ControlWindow::HandlingStopped() const { return pump_ != nullptr && pump_->Stopped(); }

ControlWindow* ControlWindow::From(HWND control) {
  if (control == nullptr) return nullptr;
  return static_cast<ControlWindow*>(::GetPropW(control, kWrapperProperty));
}

bool ControlWindow::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (!onTab) return false;
  // Without a dialog manager nothing moves the focus on Tab; the owner decides where
  // it goes, so the order need not follow the stacking order.
  if (message == WM_KEYDOWN && wParam == VK_TAB) {
    Raise(onTab, ::GetKeyState(VK_SHIFT) < 0);
    result = 0;
    return true;
  }
  // The character TranslateMessage makes of it: no tab typed, no beep.
  if (message == WM_CHAR && wParam == L'\t') {
    result = 0;
    return true;
  }
  return false;
}

LRESULT CALLBACK ControlWindow::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, &ControlWindow::SubclassProc, kSubclassId);
    ::RemovePropW(window, kWrapperProperty);
    reinterpret_cast<ControlWindow*>(self)->window_ = nullptr;
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  LRESULT result = 0;
  auto* control = reinterpret_cast<ControlWindow*>(self);
  if (!control->HandlingStopped() && control->OnMessage(message, wParam, lParam, result)) {
    return result;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

bool RouteControlCommand(WPARAM wParam, LPARAM lParam) {
  ControlWindow* control = ControlWindow::From(reinterpret_cast<HWND>(lParam));
  if (control == nullptr) return false;
  if (!control->HandlingStopped()) control->OnNotify(HIWORD(wParam));
  return true;
}

void EditBox::Write(std::wstring_view text) {
  // The edit control sends EN_CHANGE from inside SetWindowText, before the caller
  // can tell it apart from the user's edit: that one is dropped here, and the handler
  // runs once after the write. A write from inside the handler does the same anew.
  const bool outer = std::exchange(writing_, true);
  ::SetWindowTextW(Handle(), std::wstring(text).c_str());
  writing_ = outer;
  Raise(onTextChanged);
}

std::wstring EditBox::Read() const {
  const int length = ::GetWindowTextLengthW(Handle());
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(Handle(), text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void EditBox::OnNotify(WORD code) {
  if (code == EN_CHANGE && !writing_) Raise(onTextChanged);
}

bool EditBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_SETFOCUS) {
    firstClick_ = true;
  } else if (message == WM_KEYDOWN || message == WM_CHAR) {
    firstClick_ = false;
  }
  if (message == WM_LBUTTONDOWN && selectAllOnFirstClick && std::exchange(firstClick_, false)) {
    // The box places the caret and takes the mouse first; the selection then spans
    // the text. Nothing changes in the text, so no EN_CHANGE follows.
    result = ::DefSubclassProc(Handle(), message, wParam, lParam);
    ::SendMessageW(Handle(), EM_SETSEL, 0, -1);
    return true;
  }
  const bool singleLine = (::GetWindowLongPtrW(Handle(), GWL_STYLE) & ES_MULTILINE) == 0;
  if (onEnter && singleLine && message == WM_KEYDOWN && wParam == VK_RETURN) {
    Raise(onEnter);
    result = 0;
    return true;
  }
  // The character TranslateMessage makes of it: a single-line box would beep.
  if (onEnter && singleLine && message == WM_CHAR && wParam == L'\r') {
    result = 0;
    return true;
  }
  if (message == WM_PASTE) {
    const auto style = ::GetWindowLongPtrW(Handle(), GWL_STYLE);
    if ((style & (ES_MULTILINE | ES_READONLY)) != 0) return false;
    // A single-line box pastes only up to the first line break; a share text copied
    // from a chat spans several lines and has its code on the second. Only read:
    // the clipboard stays as the user copied it.
    const std::wstring text = JoinLines(ClipboardUnicodeText(Handle()));
    if (!text.empty()) {
      ::SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    result = 0;
    return true;
  }
  return ControlWindow::OnMessage(message, wParam, lParam, result);
}

bool CheckBox::Checked() const {
  return ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
  ::SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void PushButton::OnNotify(WORD code) {
  if (code == BN_CLICKED) Raise(onClick);
}

bool PushButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // A button presses itself on Space; Enter is a dialog manager's work, and there
  // is none here. Bit 30: the key was already down (auto-repeat).
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    if ((lParam & (1 << 30)) == 0) Raise(onClick);
    result = 0;
    return true;
  }
  if (message == WM_CHAR && wParam == L'\r') {
    result = 0;
    return true;
  }
  return ControlWindow::OnMessage(message, wParam, lParam, result);
}

}  // namespace qv::win
