// The themed start-up reference: the main window's frame, manifest, nine controls and
// fonts at the screen's DPI, and nothing of the program behind them. What Quorvex.exe
// takes beyond this is its own start-up work.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "ui/layout_win.h"

namespace {

using namespace qv::ui;

constexpr wchar_t kClassName[] = L"QuorvexBenchThemedWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kEditBox:
      return WC_EDITW;
    case ControlKind::kCheckBox:
    case ControlKind::kButton:
      return WC_BUTTONW;
    case ControlKind::kLabel:
    case ControlKind::kBrowserBox:
      return WC_STATICW;
  }
  return WC_STATICW;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return 1;

  const UINT dpi = GetDpiForSystem();
  RECT frame{};
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, 0, kDesignDpi);
  RECT outer{0, 0, Scaled(kOuterWidth - (frame.right - frame.left), dpi),
             Scaled(kOuterHeight - (frame.bottom - frame.top), dpi)};
  AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi);
  HWND window = CreateWindowExW(0, kClassName, L"themed", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                nullptr, instance, nullptr);
  if (window == nullptr) return 1;

  std::vector<HFONT> fonts;
  for (const ControlLayout& layout : kControls) {
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (layout.font.height != 0) {
      font = CreateFontW(-Scaled(layout.font.height, dpi), 0, 0, 0,
                         layout.font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                         GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, kFontFace);
      fonts.push_back(font);
    }
    const RECT bounds = ScaledBounds(layout, dpi);
    const DWORD style = layout.kind == ControlKind::kBrowserBox ? WS_CHILD | WS_VISIBLE : layout.style;
    HWND control = CreateWindowExW(layout.exStyle, ClassOf(layout.kind), layout.text, style,
                                   bounds.left, bounds.top, bounds.right - bounds.left,
                                   bounds.bottom - bounds.top, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
                                   instance, nullptr);
    if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  for (HFONT font : fonts) DeleteObject(font);
  return static_cast<int>(message.wParam);
}
