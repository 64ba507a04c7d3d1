// The main window's fixed values that its handlers, its Win32 side and the tests
// share: the tray's tooltips and event codes, the log lines of the program's two
// ends, and the help text's example link.
#pragma once

namespace qv {

inline constexpr char kFirstTooltip[] = "Brantwell-左键打开右键退出";
inline constexpr char kHiddenTooltip[] = "Brantwell（左键打开右键退出）";

// Tray event codes from mouse messages on the icon.
inline constexpr int kTrayLeftUp = 1;
inline constexpr int kTrayLeftDoubleClick = 2;
inline constexpr int kTrayRightUp = 3;

// Log lines of the program's two ends.
inline constexpr char kEndedByUserLog[] = "程序被人结束！";
inline constexpr char kEndedBySystemLog[] = "程序自动结束！";

// The example link of the help text: kShareOrigin + "/s/" + the id, and its code.
inline constexpr char kHelpExampleShareId[] = "1Wd7-kQe2RtYp9LmNb4XsA";
inline constexpr char kHelpExampleCode[] = "k7qe";

// Typing in the link box is taken once no key came for this long.
inline constexpr unsigned kTypingRestMs = 800;
// A clipboard held open by another program is tried again this often, for this long,
// and then this line is logged. Often: the program that copied may still hold it when
// the change is told, and lets go a moment later. 10 ms is the system's shortest timer.
inline constexpr unsigned kClipboardRetryMs = 10;
inline constexpr unsigned kClipboardRetryLimitMs = 1000;
inline constexpr char kClipboardUnreadLog[] = "剪贴板正被其他程序占用，没能读取复制的内容……";

}  // namespace qv
