// What identifies the main window and its controls from outside the process: the
// window class, the control identifiers and the tray callback. Shared by the program
// and the programs that drive it.
#pragma once

namespace qv {

inline constexpr wchar_t kMainWindowClass[] = L"QuorvexMainWindow";
inline constexpr wchar_t kMainWindowTitle[] = L"QuorvexV1.3";
// The message-only window whose WM_TIMER messages fire the program's timers.
inline constexpr wchar_t kTimersWindowClass[] = L"QuorvexTimers";

// Control identifiers (GetDlgCtrlID), one per control of the main window.
enum ControlId : int {
  kId编辑框3 = 1003,  // log box
  kId选择框1 = 1101,  // clipboard monitoring check box
  kId标签2 = 1202,
  kId标签1 = 1201,
  kId按钮1 = 1301,    // download manager button
  kId超文本浏览框1 = 1401,
  kId编辑框2 = 1002,  // help box
  kId度盘链接 = 1203,
  kId编辑框1 = 1001,  // link box
};

// One copy per session: the name the first copy claims, and the registered message
// a later copy posts to its window to bring it forward. A non-empty QV_INSTANCE
// appends ".value" to the name, so that tests can run copies side by side.
inline constexpr wchar_t kInstanceName[] = L"QuorvexV1.3.Instance";
inline constexpr wchar_t kInstanceKeyVariable[] = L"QV_INSTANCE";
inline constexpr wchar_t kShowInstanceMessage[] = L"QuorvexV1.3.ShowInstance";

// The tray icon's identifier and callback message (WM_APP + 100).
inline constexpr unsigned kTrayIconId = 100;
inline constexpr unsigned kTrayCallbackMessage = 0x8000 + 100;

}  // namespace qv
