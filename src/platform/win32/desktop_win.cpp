#include "platform/win32/desktop_win.h"

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win32/browser_box_win.h"
#include "platform/win32/clipboard_win.h"
#include "platform/win32/controls_win.h"
#include "platform/win32/wide_text_win.h"
#include "platform/win32/trace_win.h"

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

// Wine's edit control lays a wrapped paragraph out in time that grows with the
// square of its length: 16,000 characters take half a second, 64,000 six, and a
// 64 MiB clipboard text logged in one entry would freeze the window for days.
// Unwrapped, the same text takes seconds. A text with a paragraph longer than this
// therefore turns wrapping off in its box for good.
constexpr std::size_t kLongestWrappedParagraph = 16384;

std::size_t LongestParagraph(std::wstring_view text) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (wchar_t c : text) {
    run = (c == L'\r' || c == L'\n') ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

bool Wraps(HWND box) {
  const LONG_PTR style = ::GetWindowLongPtrW(box, GWL_STYLE);
  return (style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0;
}

// An edit control cannot change its wrapping once created: a twin with
// ES_AUTOHSCROLL takes the box's place, id, font, limit, stacking order and text.
HWND RebuildWithoutWrapping(HWND box) {
  HWND parent = ::GetParent(box);
  RECT bounds;
  ::GetWindowRect(box, &bounds);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
  wchar_t windowClass[64] = {};
  ::GetClassNameW(box, windowClass, 64);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(box, GWL_STYLE)) | ES_AUTOHSCROLL;
  const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(box, GWL_EXSTYLE));
  HWND twin = ::CreateWindowExW(
      exStyle, windowClass, L"", style, bounds.left, bounds.top, bounds.right - bounds.left,
      bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(::GetDlgCtrlID(box))),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(box, GWLP_HINSTANCE)), nullptr);
  if (twin == nullptr) return box;
  ::SendMessageW(twin, WM_SETFONT, ::SendMessageW(box, WM_GETFONT, 0, 0), FALSE);
  ::SendMessageW(twin, EM_SETLIMITTEXT, ::SendMessageW(box, EM_GETLIMITTEXT, 0, 0), 0);
  ::SetWindowTextW(twin, WindowText(box).c_str());
  ::SetWindowPos(twin, box, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const bool focused = ::GetFocus() == box;
  ::DestroyWindow(box);
  if (focused) ::SetFocus(twin);
  return twin;
}

// Whether the box's last line is in view: true without a scroll bar, or when its
// range is not longer than a page.
bool ShowsItsEnd(HWND box) {
  if ((::GetWindowLongPtrW(box, GWL_STYLE) & WS_VSCROLL) == 0) return true;
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  if (!::GetScrollInfo(box, SB_VERT, &info)) return true;
  const int page = static_cast<int>(info.nPage > 0 ? info.nPage : 1);
  return info.nPos + page > info.nMax;
}

}  // namespace

WindowsDesktop::WindowsDesktop(UINT trayIconId, UINT trayCallbackMessage)
    : tray_(trayIconId, trayCallbackMessage) {}

WindowsDesktop::~WindowsDesktop() { ReleaseBrowser(); }

void WindowsDesktop::Attach(Control control, HWND window) {
  windows_[Slot(control)] = window;
  // A box made anew (the log box without wrapping) has no wrapper of its own.
  if (editBoxes_[Slot(control)] != nullptr && editBoxes_[Slot(control)]->Handle() != window) {
    editBoxes_[Slot(control)] = nullptr;
  }
  if (control == Control::主窗口) tray_.SetWindow(window);
}

HWND WindowsDesktop::Window(Control control) const { return windows_[Slot(control)]; }

void WindowsDesktop::AttachBrowser(std::unique_ptr<BrowserBox> box) {
  if (box) {
    Attach(Control::超文本浏览框1, box->Window());
    box->onLinkClicked = [this](const Text& url) { OpenUrl(url); };
  }
  browser_ = std::move(box);
  pump_.keyFilter = [this](MSG& message) {
    return browser_ != nullptr && browser_->OfferKey(message);
  };
}

void WindowsDesktop::EmbedBrowser() {
  if (!oleStarted_) oleStarted_ = SUCCEEDED(::OleInitialize(nullptr));
  if (browser_) browser_->Embed();
}

void WindowsDesktop::ReleaseBrowser() {
  // OleUninitialize with the control still held would unload it under our pointers.
  if (browser_) browser_->Release();
  if (oleStarted_) ::OleUninitialize();
  oleStarted_ = false;
}

void WindowsDesktop::AttachEditBox(Control control, EditBox& box) {
  Attach(control, box.Handle());
  editBoxes_[Slot(control)] = &box;
}

void WindowsDesktop::OnTaskbarCreated() { tray_.Restore(); }

PropertyValue WindowsDesktop::GetProperty(Control control, Property property) {
  FlushAppendsTo(control);
  HWND window = Window(control);
  switch (property) {
    case Property::Visible:
      return window != nullptr && ::IsWindowVisible(window);
    case Property::Content:
      if (window == nullptr) return Text();
      // The link box reads what was pasted as the recognizer needs it.
      return control == Control::编辑框1 ? FromPastedUtf16(WindowText(window)) : FromUtf16(WindowText(window));
    case Property::Checked:
      return window != nullptr && ::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  return false;
}

void WindowsDesktop::SetProperty(Control control, Property property, const PropertyValue& value) {
  FlushAppendsTo(control);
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
      // Shown on top but not activated: a run started by a copy must leave the
      // keyboard with the program the user is typing in.
      if (::IsIconic(window)) {
        // Restoring a minimised window gives it the focus (Wine's ShowWindow does so
        // even for SW_SHOWNOACTIVATE), so it stays minimised and its taskbar button
        // flashes until the user comes to it.
        if (!::IsWindowVisible(window)) ::ShowWindow(window, SW_SHOWMINNOACTIVE);
        FLASHWINFO flash{sizeof flash, window, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
        ::FlashWindowEx(&flash);
        return;
      }
      ::ShowWindow(window, SW_SHOWNOACTIVATE);
      ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    case Property::Content: {
      if (text == nullptr) return;
      if (EditBox* box = editBoxes_[Slot(control)]) {
        box->Write(ToUtf16(*text));
      } else {
        ::SetWindowTextW(window, ToUtf16(*text).c_str());
      }
      return;
    }
    case Property::Checked:
      if (flag == nullptr) return;
      ::SendMessageW(window, BM_SETCHECK, *flag ? BST_CHECKED : BST_UNCHECKED, 0);
      return;
  }
}

void WindowsDesktop::ShowMessage(const Text& text) {
  // What was logged before the box is in the log while it shows.
  FlushWrites();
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

std::optional<Text> WindowsDesktop::GetClipboardText() {
  return win::GetClipboardText(Window(Control::主窗口));
}

void WindowsDesktop::SetClipboardText(const Text& text) {
  win::SetClipboardText(Window(Control::主窗口), text);
}

void WindowsDesktop::ClearClipboard() { win::ClearClipboard(Window(Control::主窗口)); }

void WindowsDesktop::StartClipboardListener() {
  HWND main = Window(Control::主窗口);
  if (main == nullptr) return;
  listener_.Start(main, [this] {
    if (onClipboardNotification) onClipboardNotification();
  });
}

void WindowsDesktop::StopClipboardListener() { listener_.Stop(); }

void WindowsDesktop::AppendEditText(Control editBox, const Text& text) {
  if (writeTimers_ == nullptr) {
    WriteAppend(editBox, text);
    return;
  }
  if (!pendingAppends_.empty() && pendingAppends_.back().first == editBox) {
    pendingAppends_.back().second += text;
  } else {
    pendingAppends_.emplace_back(editBox, text);
  }
  ScheduleFlush();
}

void WindowsDesktop::HoldRendering(const Text& markup) {
  pendingMarkup_ = markup;
  ScheduleFlush();
}

void WindowsDesktop::ScheduleFlush() {
  if (writeFlush_ != 0) return;
  writeFlush_ = writeTimers_->Start(0, [this] {
    writeFlush_ = 0;
    FlushWrites();
  });
  // Without a timer nothing is held back.
  if (writeFlush_ == 0) FlushWrites();
}

void WindowsDesktop::FlushWrites() {
  if (writeFlush_ != 0) {
    writeTimers_->Cancel(writeFlush_);
    writeFlush_ = 0;
  }
  // Taken first: a write may run code that writes again.
  std::vector<std::pair<Control, Text>> appends = std::exchange(pendingAppends_, {});
  std::optional<Text> markup = std::exchange(pendingMarkup_, std::nullopt);
  for (const auto& [editBox, text] : appends) WriteAppend(editBox, text);
  if (markup && browser_) {
    if (std::shared_ptr<Document> document = browser_->OpenDocument()) document->Replace(*markup);
  }
}

void WindowsDesktop::FlushAppendsTo(Control control) {
  const bool pendingThere = std::any_of(pendingAppends_.begin(), pendingAppends_.end(),
                                        [control](const auto& run) { return run.first == control; });
  if (pendingThere) FlushWrites();
}

void WindowsDesktop::WriteAppend(Control editBox, const Text& text) {
  HWND box = Window(editBox);
  if (box == nullptr) return;
  std::wstring wide = ToUtf16(text);
  if (Wraps(box) && LongestParagraph(wide) > kLongestWrappedParagraph) {
    box = RebuildWithoutWrapping(box);
    Attach(editBox, box);
  }
  // A user who scrolled up to read keeps the lines in view; the box follows the
  // log only while its end is in view.
  const bool following = ShowsItsEnd(box);
  const LRESULT firstLine = ::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
  LRESULT length = ::GetWindowTextLengthW(box);
  ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(length), length);
  if (following) ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
  ::SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
  if (following) return;
  // The box scrolls to its caret on a replace whatever it showed: back by as many
  // lines as it moved.
  const LRESULT moved = ::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0) - firstLine;
  if (moved != 0) ::SendMessageW(box, EM_LINESCROLL, 0, -moved);
}

// The browser box's document while writes are batched: a rendering waits for the
// flush, a write goes in at once after what is pending.
class WindowsDesktop::HeldDocument final : public Document {
 public:
  explicit HeldDocument(WindowsDesktop& desktop) : desktop_(desktop) {}
  void Write(const Text& text) override {
    desktop_.FlushWrites();
    if (!desktop_.browser_) return;
    if (std::shared_ptr<Document> document = desktop_.browser_->OpenDocument()) {
      document->Write(text);
    }
  }
  void Replace(const Text& markup) override { desktop_.HoldRendering(markup); }

 private:
  WindowsDesktop& desktop_;
};

std::shared_ptr<Document> WindowsDesktop::BrowserDocument() {
  if (!browser_) return nullptr;
  if (writeTimers_ != nullptr) return std::make_shared<HeldDocument>(*this);
  return browser_->OpenDocument();
}

void WindowsDesktop::OpenUrl(const Text& url) {
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", ToUtf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Above 32 is success.
  if (result <= 32) TraceFailure(L"ShellExecuteW");
}

void WindowsDesktop::ProcessPendingEvents() { pump_.ProcessPending(Window(Control::主窗口)); }

void WindowsDesktop::ExitProgram(int code) {
  // The log's last lines are written before nothing fires any more.
  FlushWrites();
  pump_.Stop();
  if (exitRoutine) exitRoutine();
  // The clipboard first, then the tray: no copy is taken once the icon has gone.
  listener_.Stop();
  tray_.Remove();
  ReleaseBrowser();
  browser_.reset();
  ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace qv::win
