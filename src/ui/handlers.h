// The window's event handlers whose logic only calls desktop services: the tray,
// the close protocol and the clipboard monitor's examination.
#pragma once

#include "text/text.h"

namespace qv {

inline constexpr char kFirstTooltip[] = "Brantwell-左键打开右键退出";
inline constexpr char kHiddenTooltip[] = "Brantwell（左键打开右键退出）";

// Tray event codes from mouse messages on the icon.
inline constexpr int kTrayLeftUp = 1;
inline constexpr int kTrayLeftDoubleClick = 2;
inline constexpr int kTrayRightUp = 3;

void OnTrayEvent(int code);
// Hides the window to the tray; answers no.
[[nodiscard]] bool OnUserCloseQuery();
// Leaves the clipboard-viewer chain; answers yes.
[[nodiscard]] bool OnCloseQuery();
void OnWindowDestroying();

// Examines the clipboard after a change.
void OnClipboardChanged();
// Line breaks and spaces removed, "密码" to "提取码", "：" to ":".
[[nodiscard]] Text NormalizeClipboardLink(std::string_view text);

// Installs the tray icon, fills the help box and joins the clipboard-viewer chain.
void OnWindowCreated();

// The help box's five lines.
[[nodiscard]] Text HelpText();
void OnIdmButtonClicked();
void OnProgramExit();

}  // namespace qv
