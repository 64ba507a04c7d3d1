// The themed start-up reference: the main window's frame, manifest, nine controls and
// fonts at the screen's DPI, and nothing of the program behind them. What Quorvex.exe
// takes beyond this is its own start-up work.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "reference_window.h"
#include "ui/layout_win.h"

namespace {

using namespace qv::bench;
using namespace qv::ui;

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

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
  if (!RegisterReferenceClass(instance, kThemedWindowClass)) return 1;

  const UINT dpi = GetDpiForSystem();
  RECT frame{};
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, 0, kDesignDpi);
  RECT outer{0, 0, Scaled(kOuterWidth - (frame.right - frame.left), dpi),
             Scaled(kOuterHeight - (frame.bottom - frame.top), dpi)};
  AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi);
  HWND window = CreateWindowExW(0, kThemedWindowClass, L"themed", kStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                nullptr, nullptr, instance, nullptr);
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
  const int exitCode = ShowAndRun(window);
  for (HFONT font : fonts) DeleteObject(font);
  return exitCode;
}
