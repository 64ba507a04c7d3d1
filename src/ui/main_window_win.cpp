#include "ui/main_window_win.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/browser_box_win.h"
#include "platform/win32/dpi_win.h"
#include "platform/win32/message_pump_win.h"
#include "platform/win32/window_class_win.h"
#include "ui/constants.h"
#include "ui/handlers.h"
#include "ui/window_ids.h"

namespace qv::ui {
namespace {

constexpr DWORD kMainStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kProgramIconId = 1;
constexpr UINT_PTR kHelpBoxSubclassId = 2;
constexpr UINT kHostBrowserMessage = WM_APP + 1;

static_assert(kTrayCallbackMessage == WM_APP + 100);

// The controls the desktop services reach by name.
struct Named {
  int id;
  Control control;
};
constexpr Named kNamedControls[] = {
    {kId编辑框1, Control::编辑框1},
    {kId编辑框2, Control::编辑框2},
    {kId编辑框3, Control::编辑框3},
    {kId选择框1, Control::选择框1},
};

bool RegisterMainClass(HINSTANCE instance, WNDPROC procedure) {
  if (win::ClassRegistered(instance, kMainWindowClass)) return true;
  WNDCLASSEXW windowClass =
      win::PlainWindowClass(instance, kMainWindowClass, procedure, COLOR_BTNFACE);
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kProgramIconId));
  windowClass.hIconSm = static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
      ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  return ::RegisterClassExW(&windowClass) != 0;
}

// A disabled edit box draws its text grey whatever WM_CTLCOLORSTATIC answers, and
// under Wine without its bold font. Disabled, it has no caret or selection to show,
// so its text is drawn here, black on white, wrapped like the box's own lines.
LRESULT CALLBACK HelpBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return ::DefSubclassProc(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(window, &paint);
  RECT client;
  ::GetClientRect(window, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  RECT format = client;
  ::SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  HGDIOBJ oldFont =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &format,
              DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(window, &paint);
  return 0;
}

// The outer size at the DPI: the client area of 617 x 494 at 96 DPI, scaled, inside
// the frame the system draws at that DPI. At 96 DPI exactly 617 x 494.
SIZE OuterSize(UINT dpi) {
  RECT frame{};
  win::AdjustWindowRectForDpi(frame, kMainStyle, 0, kDesignDpi);
  RECT outer{0, 0, Scaled(kOuterWidth - (frame.right - frame.left), dpi),
             Scaled(kOuterHeight - (frame.bottom - frame.top), dpi)};
  win::AdjustWindowRectForDpi(outer, kMainStyle, 0, dpi);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

POINT CentredOnScreen(SIZE outer) {
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return {area.left + (area.right - area.left - outer.cx) / 2,
          area.top + (area.bottom - area.top - outer.cy) / 2};
}

}  // namespace

// https://learn.microsoft.com/windows/win32/api/shellapi/ns-shellapi-notifyicondataw
// (uVersion): a shell that took NOTIFYICON_VERSION_4 puts the event in the low word and
// the icon's id in the high word, and follows a left click with NIN_SELECT and a right
// click with WM_CONTEXTMENU. Each click acts once, on the message that only that
// version sends; a shell that refused the version sends the bare mouse message.
int TrayEventCode(LPARAM lParam) {
  const bool version4 = HIWORD(lParam) == kTrayIconId;
  switch (LOWORD(lParam)) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
      return kTrayLeftUp;
    case WM_LBUTTONUP:
      return version4 ? 0 : kTrayLeftUp;
    case WM_LBUTTONDBLCLK:
      return kTrayLeftDoubleClick;
    case WM_RBUTTONUP:
      return version4 ? 0 : kTrayRightUp;
    case WM_CONTEXTMENU:
      // The keyboard's menu key on the selected icon too.
      return version4 ? kTrayRightUp : 0;
    default:
      return 0;
  }
}

bool MainWindow::Create() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!RegisterMainClass(instance, &MainWindow::WindowProc)) return false;
  // The window takes the DPI of the monitor it lands on, as a rule the system's.
  const UINT systemDpi = win::SystemDpi();
  SIZE outer = OuterSize(systemDpi);
  POINT at = CentredOnScreen(outer);
  window_ = ::CreateWindowExW(0, kMainWindowClass, kMainWindowTitle, kMainStyle, at.x, at.y,
                              outer.cx, outer.cy, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return false;
  dpi_ = win::WindowDpi(window_);
  if (dpi_ != systemDpi) {
    outer = OuterSize(dpi_);
    at = CentredOnScreen(outer);
    ::SetWindowPos(window_, nullptr, at.x, at.y, outer.cx, outer.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    SetIcons();
  }
  desktop_.Attach(Control::主窗口, window_);
  // Explorer broadcasts this after a restart; the tray icon has to be added again.
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  showInstance_ = ::RegisterWindowMessageW(kShowInstanceMessage);
  // Only a test driver reads the owners' counts; a user's copy lets the message pass.
  wchar_t counters[2] = {};
  if (::GetEnvironmentVariableW(win::kTestCountersVariable, counters, 2) == 1 &&
      counters[0] == L'1') {
    heldHandles_ = ::RegisterWindowMessageW(win::kHeldHandlesMessage);
  }
  MakeFonts();
  CreateControls();
  return true;
}

void MainWindow::MakeFonts() {
  std::vector<MadeFont> made;
  const auto add = [&](FontChoice choice) {
    for (const MadeFont& font : made) {
      if (font.choice.height == choice.height && font.choice.bold == choice.bold) return;
    }
    HFONT handle = nullptr;
    if (choice.height != 0) {
      handle = ::CreateFontW(-Scaled(choice.height, dpi_), 0, 0, 0, choice.bold ? FW_BOLD : FW_NORMAL,
                             FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             kFontFace);
    } else if (dpi_ != win::SystemDpi()) {
      // The stock GUI font is made for the system's DPI; another monitor's needs a
      // copy at its own.
      LOGFONTW logical{};
      ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof logical, &logical);
      logical.lfHeight = ::MulDiv(logical.lfHeight, static_cast<int>(dpi_),
                                  static_cast<int>(win::SystemDpi()));
      logical.lfWidth = 0;
      handle = ::CreateFontIndirectW(&logical);
    }
    made.push_back({choice, win::FontHandle(handle)});
  };
  for (const ControlLayout& layout : kControls) add(layout.font);
  // The controls still hold the old fonts until PlaceControls: those go after it.
  std::swap(fonts_, made);
  oldFonts_ = std::move(made);
}

HFONT MainWindow::Font(FontChoice choice) const {
  for (const MadeFont& font : fonts_) {
    if (font.choice.height == choice.height && font.choice.bold == choice.bold && font.font) {
      return font.font.Get();
    }
  }
  return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

void MainWindow::SetIcons() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const auto load = [&](int metric) {
    const int size = win::SystemMetricForDpi(metric, dpi_);
    return win::IconHandle(static_cast<HICON>(::LoadImageW(
        instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  };
  win::IconHandle large = load(SM_CXICON);
  win::IconHandle caption = load(SM_CXSMICON);
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large.Get()));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(caption.Get()));
  // The window no longer shows the previous ones.
  bigIcon_ = std::move(large);
  smallIcon_ = std::move(caption);
}

void MainWindow::CreateControls() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HWND previous = nullptr;  // the control created last, to stack the next beneath it
  for (const ControlLayout& layout : kControls) {
    const RECT bounds = ScaledBounds(layout, dpi_);
    HWND control = nullptr;
    if (layout.kind == ControlKind::kBrowserBox) {
      std::unique_ptr<win::BrowserBox> box = win::BrowserBox::CreateHost(window_, layout.id, bounds);
      if (box) control = box->Window();
      desktop_.AttachBrowser(std::move(box));
    } else {
      const wchar_t* windowClass = layout.kind == ControlKind::kEditBox ? WC_EDITW
                                   : layout.kind == ControlKind::kLabel ? WC_STATICW
                                                                        : WC_BUTTONW;
      control = ::CreateWindowExW(layout.exStyle, windowClass, layout.text, layout.style,
                                  bounds.left, bounds.top, bounds.right - bounds.left,
                                  bounds.bottom - bounds.top, window_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
                                  instance, nullptr);
      if (control != nullptr) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(layout.font)), FALSE);
      }
    }
    if (control == nullptr) continue;
    // Each one directly beneath the one made before it.
    ::SetWindowPos(control, previous != nullptr ? previous : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
    BindControl(layout, control);
  }
  tabOrder_ = {::GetDlgItem(window_, kId编辑框1), ::GetDlgItem(window_, kId选择框1),
               ::GetDlgItem(window_, kId按钮1)};
  for (HWND stop : tabOrder_) {
    if (win::ControlWindow* control = win::ControlWindow::From(stop)) {
      control->onTab = [this, stop](bool backwards) { MoveFocus(stop, backwards); };
    }
  }
}

void MainWindow::BindControl(const ControlLayout& layout, HWND control) {
  const auto named = [&]() -> const Named* {
    for (const Named& entry : kNamedControls) {
      if (entry.id == layout.id) return &entry;
    }
    return nullptr;
  }();
  switch (layout.kind) {
    case ControlKind::kEditBox: {
      auto box = std::make_unique<win::EditBox>(control, &desktop_.Pump());
      if (named != nullptr) desktop_.AttachEditBox(named->control, *box);
      if (layout.id == kId编辑框1) {
        box->onTextChanged = OnLinkTextChanged;
        box->onEnter = OnLinkBoxEnter;
        box->selectAllOnFirstClick = true;
        // No length limit on the link box.
        ::SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        linkBox_ = box.get();
      } else if (layout.id == kId编辑框3) {
        // The log box takes every entry of a long run.
        ::SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
      } else if (layout.id == kId编辑框2) {
        helpBox_ = control;
        ::SetWindowSubclass(control, &HelpBoxProc, kHelpBoxSubclassId, 0);
      }
      controls_.push_back(std::move(box));
      return;
    }
    case ControlKind::kCheckBox: {
      auto box = std::make_unique<win::CheckBox>(control, &desktop_.Pump());
      if (named != nullptr) desktop_.Attach(named->control, control);
      box->SetChecked(true);
      controls_.push_back(std::move(box));
      return;
    }
    case ControlKind::kButton: {
      auto button = std::make_unique<win::PushButton>(control, &desktop_.Pump());
      button->onClick = OnIdmButtonClicked;
      controls_.push_back(std::move(button));
      return;
    }
    case ControlKind::kLabel:
    case ControlKind::kBrowserBox:
      return;
  }
}

void MainWindow::PlaceControls() {
  for (const ControlLayout& layout : kControls) {
    HWND control = ::GetDlgItem(window_, layout.id);
    if (control == nullptr) continue;
    const RECT bounds = ScaledBounds(layout, dpi_);
    ::SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (layout.kind != ControlKind::kBrowserBox) {
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(layout.font)), TRUE);
    }
  }
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  ::SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                 suggested.right - suggested.left, suggested.bottom - suggested.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  MakeFonts();
  PlaceControls();
  oldFonts_.clear();
  SetIcons();
  ::InvalidateRect(window_, nullptr, TRUE);
}

void MainWindow::MoveFocus(HWND from, bool backwards) {
  const auto count = static_cast<int>(tabOrder_.size());
  int at = 0;
  while (at < count && tabOrder_[static_cast<std::size_t>(at)] != from) ++at;
  if (at == count) return;
  for (int step = 1; step < count; ++step) {
    const int next = (at + (backwards ? count - step : step)) % count;
    HWND target = tabOrder_[static_cast<std::size_t>(next)];
    if (target == nullptr || !::IsWindowEnabled(target) || !::IsWindowVisible(target)) continue;
    ::SetFocus(target);
    // As a dialog does: an edit box reached by Tab has its text selected.
    if (target == tabOrder_[0]) ::SendMessageW(target, EM_SETSEL, 0, -1);
    return;
  }
}

void MainWindow::HostBrowser() {
  desktop_.EmbedBrowser();
  OnBrowserHosted();
}

void MainWindow::HostBrowserSoon() { ::PostMessageW(window_, kHostBrowserMessage, 0, 0); }

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    // Messages arrive before CreateWindowEx returns the handle.
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->desktop_.EventHandlingStopped()) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

void MainWindow::BringForward() {
  if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
  ::SetForegroundWindow(window_);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0 && win::RouteControlCommand(wParam, lParam)) return 0;
      break;
    case WM_ACTIVATE:
      // Brought back by a click, the tray, Alt+Tab or a restore: the user comes to
      // paste a link, so the link box has the focus, whatever had it before.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && linkBox_ != nullptr) {
        ::SetFocus(linkBox_->Handle());
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (linkBox_ != nullptr) {
        ::SetFocus(linkBox_->Handle());
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // A read-only edit box asks as a label does and would be painted grey.
      if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kId编辑框3) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case kHostBrowserMessage:
      HostBrowser();
      return 0;
    case kTrayCallbackMessage:
      if (int code = TrayEventCode(lParam); code != 0) {
        OnTrayEvent(code);
        // The handler shows the window without activating it, as a run does. A click
        // on the icon is the user asking for the window, and it gives this process
        // the right to take the foreground.
        if (code == kTrayLeftUp) BringForward();
      }
      return 0;
    case WM_CLOSE:
      if (!OnUserCloseQuery()) return 0;
      if (!OnCloseQuery()) return 0;
      ::DestroyWindow(window_);
      return 0;
    case WM_QUERYENDSESSION:
      // Only a question: another program may still cancel the end, and the program
      // then watches on. What ends comes with WM_ENDSESSION.
      // https://learn.microsoft.com/windows/win32/shutdown/wm-endsession
      return ::DefWindowProcW(window_, message, wParam, lParam);
    case WM_ENDSESSION:
      if (wParam != FALSE) OnSessionEnding();
      return 0;
    case WM_DESTROY:
      OnWindowDestroying();
      // Only reached when the exit routine did not end the process.
      ::PostQuitMessage(0);
      return 0;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == helpBox_) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    default:
      if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        desktop_.OnTaskbarCreated();
        return 0;
      }
      if (message == showInstance_ && showInstance_ != 0) {
        // A second copy was started: this window comes forward instead, restored and
        // shown if it was hidden. The copy handed over its right to the foreground.
        desktop_.SetProperty(Control::主窗口, Property::Visible, true);
        BringForward();
        return 0;
      }
      if (message == heldHandles_ && heldHandles_ != 0) {
        if (wParam == win::kHandleKindCount) return win::kHandleKindCount;
        return wParam < win::kHandleKindCount
                   ? win::HeldHandles(static_cast<win::HandleKind>(wParam))
                   : -1;
      }
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qv::ui
