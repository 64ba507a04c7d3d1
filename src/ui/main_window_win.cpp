#include "ui/main_window_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "links/links.h"
#include "platform/win32/browser_box_win.h"
#include "platform/win32/message_pump_win.h"
#include "ui/handlers.h"
#include "ui/window_ids.h"

namespace qv::ui {
namespace {

constexpr int kOuterWidth = 617;
constexpr int kOuterHeight = 494;
constexpr DWORD kMainStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr wchar_t kFontFace[] = L"微软雅黑";
constexpr int kProgramIconId = 1;
constexpr UINT_PTR kLinkBoxSubclassId = 1;
constexpr UINT_PTR kHelpBoxSubclassId = 2;
constexpr UINT kHostBrowserMessage = WM_APP + 1;

static_assert(kTrayCallbackMessage == WM_APP + 100);

// Children overlap (标签2 lies beneath the log box): each clips its siblings.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

struct FontChoice {
  int height = 0;  // character height in pixels; 0: the default GUI font
  bool bold = false;
};

struct ControlLayout {
  int id;
  const wchar_t* windowClass;  // null: the browser box
  DWORD style;
  DWORD exStyle;
  int x, y, width, height;
  const wchar_t* text;
  FontChoice font;
};

// Stacking order, top to bottom. Multi-line boxes have no ES_AUTOHSCROLL, so their
// lines wrap at the edge. ES_AUTOVSCROLL without WS_VSCROLL: no scroll bar, yet a
// box without it may refuse text that would run past its bottom edge.
constexpr ControlLayout kControls[] = {
    {kId编辑框3,
     WC_EDITW,
     kChild | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL,
     WS_EX_CLIENTEDGE,
     6,
     186,
     464,
     35,
     L"",
     {}},
    {kId选择框1,
     WC_BUTTONW,
     kChild | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER,
     0,
     481,
     190,
     120,
     24,
     L"开启监听剪贴板",
     {14, false}},
    {kId标签2, WC_STATICW, kChild | SS_LEFT | SS_NOPREFIX, 0, 9, 184, 368, 33, L"", {}},
    {kId标签1,
     WC_STATICW,
     kChild | SS_LEFT | SS_NOPREFIX,
     0,
     134,
     440,
     472,
     24,
     L"配合IDM下载速度还是比较可观，使用前可以重启光猫切换IP。一定要点击“点我下载”",
     {}},
    {kId按钮1,
     WC_BUTTONW,
     kChild | WS_TABSTOP | BS_PUSHBUTTON,
     0,
     8,
     440,
     112,
     24,
     L"IDM6.38.1蓝奏下载",
     {}},
    {kId超文本浏览框1, nullptr, 0, 0, 6, 222, 600, 216, L"", {}},
    // Disabled: no focus, no selection, no scrolling; painted by HelpBoxProc.
    {kId编辑框2,
     WC_EDITW,
     kChild | WS_DISABLED | ES_MULTILINE | ES_AUTOVSCROLL,
     WS_EX_CLIENTEDGE,
     6,
     62,
     600,
     122,
     L"",
     {14, true}},
    {kId度盘链接,
     WC_STATICW,
     kChild | SS_LEFT | SS_NOPREFIX,
     0,
     8,
     13,
     80,
     40,
     L"度盘链接",
     {19, true}},
    {kId编辑框1,
     WC_EDITW,
     kChild | WS_TABSTOP | ES_AUTOHSCROLL,
     WS_EX_CLIENTEDGE,
     93,
     13,
     512,
     40,
     L"",
     {16, false}},
};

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

int TrayEventCode(LPARAM mouseMessage) {
  switch (LOWORD(mouseMessage)) {
    case WM_LBUTTONUP:
      return kTrayLeftUp;
    case WM_LBUTTONDBLCLK:
      return kTrayLeftDoubleClick;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
      return kTrayRightUp;
    default:
      return 0;
  }
}

bool RegisterMainClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (::GetClassInfoExW(instance, kMainWindowClass, &windowClass)) return true;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kProgramIconId));
  windowClass.hIconSm = static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
      ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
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

POINT CentredOnScreen() {
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return {area.left + (area.right - area.left - kOuterWidth) / 2,
          area.top + (area.bottom - area.top - kOuterHeight) / 2};
}

}  // namespace

bool MainWindow::Create() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!RegisterMainClass(instance, &MainWindow::WindowProc)) return false;
  POINT at = CentredOnScreen();
  window_ = ::CreateWindowExW(0, kMainWindowClass, kMainWindowTitle, kMainStyle, at.x, at.y,
                              kOuterWidth, kOuterHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return false;
  desktop_.Attach(Control::主窗口, window_);
  // Explorer broadcasts this after a restart; the tray icon has to be added again.
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  showInstance_ = ::RegisterWindowMessageW(kShowInstanceMessage);
  CreateControls();
  return true;
}

HFONT MainWindow::Font(int height, bool bold) {
  if (height == 0 || fontCount_ == fonts_.size()) {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  win::FontHandle& font = fonts_[fontCount_++];
  font.Reset(::CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, kFontFace));
  return font.Get();
}

void MainWindow::CreateControls() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const ControlLayout& layout : kControls) {
    HWND control = nullptr;
    if (layout.windowClass == nullptr) {
      RECT bounds{layout.x, layout.y, layout.x + layout.width, layout.y + layout.height};
      std::unique_ptr<win::BrowserBox> box = win::BrowserBox::CreateHost(window_, layout.id, bounds);
      if (box) control = box->Window();
      desktop_.AttachBrowser(std::move(box));
    } else {
      control = ::CreateWindowExW(layout.exStyle, layout.windowClass, layout.text, layout.style, layout.x,
                                  layout.y, layout.width, layout.height, window_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), instance,
                                  nullptr);
      if (control != nullptr) {
        ::SendMessageW(control, WM_SETFONT,
                       reinterpret_cast<WPARAM>(Font(layout.font.height, layout.font.bold)), FALSE);
      }
    }
    if (control == nullptr) continue;
    // Each one directly beneath the one made before it.
    ::SetWindowPos(control, previous_ != nullptr ? previous_ : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous_ = control;
  }

  for (const Named& named : kNamedControls) {
    desktop_.Attach(named.control, ::GetDlgItem(window_, named.id));
  }
  helpBox_ = desktop_.Window(Control::编辑框2);
  HWND linkBox = desktop_.Window(Control::编辑框1);
  // No length limit on the link box; the log box takes every entry of a long run.
  ::SendMessageW(linkBox, EM_SETLIMITTEXT, 0, 0);
  ::SendMessageW(desktop_.Window(Control::编辑框3), EM_SETLIMITTEXT, 0, 0);
  ::SendMessageW(desktop_.Window(Control::选择框1), BM_SETCHECK, BST_CHECKED, 0);
  ::SetWindowSubclass(linkBox, &MainWindow::LinkBoxProc, kLinkBoxSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
  ::SetWindowSubclass(helpBox_, &HelpBoxProc, kHelpBoxSubclassId, 0);
  desktop_.SetChangedHandler(Control::编辑框1, OnLinkTextChanged);
}

void MainWindow::HostBrowser() {
  if (!oleStarted_) oleStarted_ = SUCCEEDED(::OleInitialize(nullptr));
  if (win::BrowserBox* box = desktop_.Browser()) box->Embed();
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

LRESULT CALLBACK MainWindow::LinkBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR data) {
  const auto* self = reinterpret_cast<const MainWindow*>(data);
  if (message == WM_LBUTTONDOWN && !self->desktop_.EventHandlingStopped()) {
    OnLinkBoxMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<int>(wParam));
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

void MainWindow::BringForward() {
  if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
  ::SetForegroundWindow(window_);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) {
        desktop_.OnEditChange(reinterpret_cast<HWND>(lParam));
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kId按钮1) {
        OnIdmButtonClicked();
        return 0;
      }
      break;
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
    case WM_QUERYENDSESSION: {
      LRESULT agreed = ::DefWindowProcW(window_, message, wParam, lParam);
      if (!agreed) return agreed;
      return OnCloseQuery() ? TRUE : FALSE;
    }
    case WM_ENDSESSION:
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
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qv::ui
