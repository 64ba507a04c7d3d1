// The main window's layout: its outer size and its nine controls in stacking order,
// in pixels at 96 DPI, scaled by the window's DPI when placed. Shared with the
// benchmark's reference window, which builds the same controls without the program.
#pragma once

#include "platform/win32/windows_include.h"

#include <commctrl.h>

#include "ui/window_ids.h"

namespace qv::ui {

inline constexpr int kOuterWidth = 617;
inline constexpr int kOuterHeight = 494;
inline constexpr int kDesignDpi = 96;
inline constexpr wchar_t kFontFace[] = L"微软雅黑";

enum class ControlKind { kEditBox, kCheckBox, kLabel, kButton, kBrowserBox };

struct FontChoice {
  int height = 0;  // character height in pixels at 96 DPI; 0: the default GUI font
  bool bold = false;
};

struct ControlLayout {
  int id;
  ControlKind kind;
  DWORD style;
  DWORD exStyle;
  int x, y, width, height;
  const wchar_t* text;
  FontChoice font;
};

// Children overlap (标签2 lies beneath the log box): each clips its siblings.
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
// Multi-line boxes have no ES_AUTOHSCROLL, so their lines wrap at the edge.
// ES_AUTOVSCROLL: a box without it may refuse text that would run past its bottom
// edge. The log box has a scroll bar to read back with; the help box has none: it
// is disabled (no focus, selection or scrolling) and painted by the window. WS_TABSTOP marks the three
// controls Tab visits; their order is the window's, not this one.
// clang-format off
inline constexpr ControlLayout kControls[] = {
    {kId编辑框3, ControlKind::kEditBox, kChild | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, WS_EX_CLIENTEDGE, 6, 186, 464, 35, L"", {}},
    {kId选择框1, ControlKind::kCheckBox, kChild | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER, 0, 481, 190, 120, 24, L"开启监听剪贴板", {14, false}},
    {kId标签2, ControlKind::kLabel, kChild | SS_LEFT | SS_NOPREFIX, 0, 9, 184, 368, 33, L"", {}},
    {kId标签1, ControlKind::kLabel, kChild | SS_LEFT | SS_NOPREFIX, 0, 134, 440, 472, 24, L"配合IDM下载速度还是比较可观，使用前可以重启光猫切换IP。一定要点击“点我下载”", {}},
    {kId按钮1, ControlKind::kButton, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 8, 440, 112, 24, L"IDM6.38.1蓝奏下载", {}},
    {kId超文本浏览框1, ControlKind::kBrowserBox, 0, 0, 6, 222, 600, 216, L"", {}},
    {kId编辑框2, ControlKind::kEditBox, kChild | WS_DISABLED | ES_MULTILINE | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE, 6, 62, 600, 122, L"", {14, true}},
    {kId度盘链接, ControlKind::kLabel, kChild | SS_LEFT | SS_NOPREFIX, 0, 8, 13, 80, 40, L"度盘链接", {19, true}},
    {kId编辑框1, ControlKind::kEditBox, kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 93, 13, 512, 40, L"", {16, false}},
};
// clang-format on

// A length of the table at the window's DPI.
[[nodiscard]] inline int Scaled(int pixels, UINT dpi) {
  return ::MulDiv(pixels, static_cast<int>(dpi), kDesignDpi);
}

// The table's bounds of a control at the DPI, in client coordinates.
[[nodiscard]] inline RECT ScaledBounds(const ControlLayout& layout, UINT dpi) {
  const int left = Scaled(layout.x, dpi);
  const int top = Scaled(layout.y, dpi);
  return {left, top, left + Scaled(layout.width, dpi), top + Scaled(layout.height, dpi)};
}

}  // namespace qv::ui
