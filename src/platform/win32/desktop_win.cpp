#include "platform/win32/desktop_win.h"

#include <shellapi.h>

#include <string>
#include <utility>

#include "platform/win32/browser_box_win.h"
#include "platform/win32/clipboard_viewer_win.h"
#include "platform/win32/clipboard_win.h"
#include "platform/win32/message_pump_win.h"
#include "platform/win32/wide_text_win.h"

namespace qv::win {
namespace {

constexpr wchar_t kMessageTitle[] = L"信息：";

std::size_t Slot(Control control) { return static_cast<std::size_t>(control); }

std::wstring WindowText(HWND window) {
  int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace

WindowsDesktop::WindowsDesktop(UINT trayIconId, UINT trayCallbackMessage)
    : tray_(trayIconId, trayCallbackMessage) {}

WindowsDesktop::~WindowsDesktop() = default;

void WindowsDesktop::Attach(Control control, HWND window) {
  windows_[Slot(control)] = window;
  if (control == Control::主窗口) tray_.SetWindow(window);
}

HWND WindowsDesktop::Window(Control control) const { return windows_[Slot(control)]; }

void WindowsDesktop::AttachBrowser(std::unique_ptr<BrowserBox> box) {
  if (box) Attach(Control::超文本浏览框1, box->Window());
  browser_ = std::move(box);
}

void WindowsDesktop::SetChangedHandler(Control box, std::function<void()> handler) {
  changed_[Slot(box)] = std::move(handler);
}

int WindowsDesktop::IndexOf(HWND window) const {
  if (window == nullptr) return -1;
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (windows_[i] == window) return static_cast<int>(i);
  }
  return -1;
}

void WindowsDesktop::OnEditChange(HWND box) {
  // SetWindowText makes the edit control send EN_CHANGE before it returns; that one
  // belongs to our own write, whose handler call follows the write.
  if (box == writing_) return;
  int index = IndexOf(box);
  if (index < 0) return;
  std::function<void()> handler = changed_[static_cast<std::size_t>(index)];
  if (handler) handler();
}

void WindowsDesktop::OnTaskbarCreated() { tray_.Restore(); }

PropertyValue WindowsDesktop::GetProperty(Control control, Property property) {
  HWND window = Window(control);
  switch (property) {
    case Property::Visible:
      return window != nullptr && ::IsWindowVisible(window);
    case Property::Content:
      return window != nullptr ? FromUtf16(WindowText(window)) : Text();
    case Property::Checked:
      return window != nullptr && ::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  return false;
}

void WindowsDesktop::SetProperty(Control control, Property property, const PropertyValue& value) {
  HWND window = Window(control);
  if (window == nullptr) return;
  const bool* flag = std::get_if<bool>(&value);
  const Text* text = std::get_if<Text>(&value);
  switch (property) {
    case Property::Visible:
      if (flag == nullptr) return;
      if (!*flag) {
        ::ShowWindow(window, SW_HIDE);
        return;
      }
      ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
      ::SetForegroundWindow(window);
      return;
    case Property::Content: {
      if (text == nullptr) return;
      HWND outer = std::exchange(writing_, window);
      ::SetWindowTextW(window, ToUtf16(*text).c_str());
      writing_ = outer;
      // Once, after the text is in place, also when it did not change.
      std::function<void()> handler = changed_[Slot(control)];
      if (handler) handler();
      return;
    }
    case Property::Checked:
      if (flag == nullptr) return;
      ::SendMessageW(window, BM_SETCHECK, *flag ? BST_CHECKED : BST_UNCHECKED, 0);
      return;
  }
}

void WindowsDesktop::ShowMessage(const Text& text) {
  // No owner and task-modal: every window of the thread is disabled meanwhile, and
  // the box's own loop keeps dispatching their messages.
  ::MessageBoxW(nullptr, ToUtf16(text).c_str(), kMessageTitle, MB_OK | MB_TASKMODAL);
}

void WindowsDesktop::SetTrayIcon(bool withImage, const Text& tooltip) {
  if (withImage) {
    tray_.Set(tooltip);
  } else {
    tray_.Remove();
  }
}

bool WindowsDesktop::ClipboardHasText() { return win::ClipboardHasText(); }

Text WindowsDesktop::GetClipboardText() { return win::GetClipboardText(Window(Control::主窗口)); }

void WindowsDesktop::SetClipboardText(const Text& text) {
  win::SetClipboardText(Window(Control::主窗口), text);
}

void WindowsDesktop::ClearClipboard() { win::ClearClipboard(Window(Control::主窗口)); }

void WindowsDesktop::JoinClipboardChain() {
  HWND main = Window(Control::主窗口);
  if (main == nullptr) return;
  win::JoinClipboardChain(main, [this] {
    if (onClipboardNotification) onClipboardNotification();
  });
}

void WindowsDesktop::LeaveClipboardChain() { win::LeaveClipboardChain(); }

void WindowsDesktop::AppendEditText(Control editBox, const Text& text) {
  HWND box = Window(editBox);
  if (box == nullptr) return;
  LRESULT length = ::GetWindowTextLengthW(box);
  ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(length), length);
  ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
  std::wstring wide = ToUtf16(text);
  ::SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
}

std::shared_ptr<Document> WindowsDesktop::BrowserDocument() {
  if (!browser_) return nullptr;
  ComPtr<IDispatch> document = browser_->CurrentDocument();
  if (!document) return nullptr;
  return std::make_shared<DispatchDocument>(std::move(document));
}

void WindowsDesktop::OpenUrl(const Text& url) {
  ::ShellExecuteW(nullptr, L"open", ToUtf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void WindowsDesktop::ProcessPendingEvents() { ProcessPendingMessages(Window(Control::主窗口)); }

void WindowsDesktop::ExitProgram(int code) {
  StopEventHandling();
  if (exitRoutine) exitRoutine();
  tray_.Remove();
  win::LeaveClipboardChain();
  browser_.reset();
  ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace qv::win
