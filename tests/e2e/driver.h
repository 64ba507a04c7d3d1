// Drives the real Quorvex.exe from outside, as a user would: finds its window and
// controls, types into the link box, reads what the window shows, answers its message
// boxes, uses the clipboard and the tray. Every wait polls against a deadline.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/held_handles.h"
#include "ui/window_ids.h"

namespace qv::e2e {

// A duration in milliseconds. <chrono> is out of reach here: under
// -fexec-charset=GBK its "µs" suffix does not compile.
struct Millis {
  unsigned long long value;
  [[nodiscard]] constexpr DWORD count() const { return static_cast<DWORD>(value); }
};
constexpr Millis operator""_ms(unsigned long long n) { return {n}; }
constexpr Millis operator""_s(unsigned long long n) { return {n * 1000}; }
// Milliseconds since the system started, for measuring.
[[nodiscard]] inline unsigned long long Now() { return GetTickCount64(); }

// Texts cross the driver's API as UTF-8, which GoogleTest prints readably.
[[nodiscard]] std::string Utf8(std::wstring_view text);
[[nodiscard]] std::string Utf8(std::u8string_view text);
[[nodiscard]] std::wstring Wide(std::string_view utf8);

// Polls the condition until it holds or the timeout passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition, Millis timeout, Millis step = 50_ms);

// A Unix path (as the scripts pass them) as Wine sees it through drive Z:.
[[nodiscard]] std::wstring WindowsPath(std::string_view path);
// An environment variable, empty when unset.
[[nodiscard]] std::string Env(const char* name);

// One entry of the log box: "\r\n[" + stamp + "]->" + message.
struct LogEntry {
  std::string stamp;
  std::string message;
  bool operator==(const LogEntry&) const = default;
};
// Splits the log box's text into its entries; text before the first entry is left out.
[[nodiscard]] std::vector<LogEntry> ParseLog(std::string_view text);
// A time of day as the log writes it: "9时5分3秒", "14时30分", "20时" or empty.
[[nodiscard]] bool IsLogStamp(std::string_view stamp);
// The stamp's time of day in seconds; nullopt when it is no stamp.
[[nodiscard]] std::optional<int> StampSeconds(std::string_view stamp);
[[nodiscard]] std::vector<std::string> Messages(const std::vector<LogEntry>& entries);

// Sends a message from a thread of its own, for messages whose handling opens a
// message box or runs a resolution: SendMessage returns only when those are over.
class AsyncSend {
 public:
  // WM_SETTEXT with the text (the text is kept alive for the send).
  static AsyncSend SetText(HWND window, std::string_view utf8);
  AsyncSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  AsyncSend(AsyncSend&&) noexcept = default;
  AsyncSend& operator=(AsyncSend&&) noexcept = default;
  ~AsyncSend();
  // True once the send has returned.
  bool Wait(Millis timeout);
  [[nodiscard]] LRESULT Result() const;

 private:
  struct State;
  AsyncSend() = default;
  void Launch();
  std::shared_ptr<State> state_;
};

// What a process holds as the system counts it, and as its own handle owners count
// it. Wine 8 answers 0 for the first three: they are figures to print, not to check.
struct ResourceCounts {
  DWORD handles = 0;               // GetProcessHandleCount
  DWORD gdiObjects = 0;            // GetGuiResources, GR_GDIOBJECTS
  DWORD userObjects = 0;           // GetGuiResources, GR_USEROBJECTS
  std::size_t handleEntries = 0;   // its entries in the system's handle table
  std::size_t windows = 0;         // its windows, top-level ones and their descendants
  std::size_t privateBytes = 0;    // committed private memory (Wine: the page-file usage)
  // What the program's owners hold, per kind (win::HandleKind).
  std::array<long, win::kHandleKindCount> held{};
};

// A message box of the program: a top-level dialog titled "信息：".
struct MessageBoxInfo {
  HWND window = nullptr;
  std::string text;          // the static text of the message
  std::vector<int> buttons;  // control ids of its buttons
  bool hasIcon = false;
};

// Clipboard, as CF_UNICODETEXT; the opens are retried while another program holds it.
bool SetClipboardText(std::string_view utf8);
// nullopt when it holds no text.
[[nodiscard]] std::optional<std::string> GetClipboardText();
bool EmptyTheClipboard();

// A top-level window of the driver's own on the calling thread, whose procedure finds
// `self` through GWLP_USERDATA (set before this returns). The class is registered
// under its name on first use; a null background leaves erasing to the procedure.
struct DriverWindowClass {
  const wchar_t* name;
  WNDPROC procedure;
  HBRUSH background = nullptr;
};
[[nodiscard]] HWND CreateDriverWindow(const DriverWindowClass& windowClass, const wchar_t* title,
                                      DWORD style, int x, int y, int width, int height,
                                      void* self);

// A window made by `make` on a thread of its own, which runs the window's messages
// until the window is destroyed; the constructor returns once `make` has run (or after
// 10 s), the destructor closes the window and waits for the thread.
class WindowThread {
 public:
  explicit WindowThread(std::function<HWND()> make);
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;
  // Null when `make` gave none.
  [[nodiscard]] HWND Window() const;
  [[nodiscard]] DWORD ThreadId() const;

 private:
  struct State;
  static DWORD WINAPI Run(void* parameter);
  std::unique_ptr<State> state_;
};

// Movable global memory holding the text and its terminating zero, unlocked, as
// SetClipboardData takes CF_UNICODETEXT; null when it cannot be had.
[[nodiscard]] HGLOBAL GlobalUnicodeText(std::wstring_view text);

// A clipboard viewer of the driver's own on a thread of its own, that follows the
// viewer protocol (passes notifications on, follows chain changes) and counts the
// notifications it gets.
class ClipboardViewer {
 public:
  ClipboardViewer();
  ~ClipboardViewer();
  ClipboardViewer(const ClipboardViewer&) = delete;
  ClipboardViewer& operator=(const ClipboardViewer&) = delete;
  [[nodiscard]] HWND Window() const;
  [[nodiscard]] long Notifications() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The tooltips of the notification area's icons, as Wine's shell shows them: one
// tool per icon in the tray's tooltip control. Read through the shell process's
// memory, since a tooltip message carries pointers.
struct TrayTool {
  HWND iconWindow = nullptr;  // the shell's window for the icon
  std::string tooltip;
};
[[nodiscard]] std::vector<TrayTool> TrayTools();
[[nodiscard]] std::vector<HWND> TrayIconWindows();
// The shell's icon windows that show now (Wine's: children of "Wine System Tray").
[[nodiscard]] std::vector<HWND> ShownTrayIconWindows();
// Whether the shell holds an icon (owner window, id): a modification that changes
// nothing succeeds only for an icon it knows.
[[nodiscard]] bool TrayIconExists(HWND owner, UINT id);

// The claim a started program makes to be the only copy: one of its own, so that
// tests can run programs side by side, or the one every copy a user starts makes.
enum class Claim { Own, Shared };

// Starts Quorvex.exe (QV_PROGRAM) with that claim and the arguments after its quoted
// path; the process, or null on failure. An own claim takes `key` as its QV_INSTANCE
// when one is given, else a fresh one.
[[nodiscard]] PROCESS_INFORMATION LaunchProgram(Claim claim, std::wstring_view key = {},
                                                std::wstring_view arguments = {});

// The running program, one per test.
class Program {
 public:

  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts Quorvex.exe (QV_PROGRAM), waits for its window to be shown, hooks the log
  // mirror into its thread and finds its tray icon. Empty on success, else the reason.
  // arguments follow the program's quoted path on its command line.
  [[nodiscard]] std::string Start(Claim claim = Claim::Own, std::wstring_view arguments = {});
  [[nodiscard]] bool Running() const;
  // Waits for the process to end; its exit code, or nullopt when it runs on.
  std::optional<DWORD> WaitForExit(Millis timeout);
  void Kill();

  [[nodiscard]] HWND Window() const { return window_; }
  [[nodiscard]] HWND Control(int id) const { return GetDlgItem(window_, id); }
  [[nodiscard]] DWORD ProcessId() const { return processId_; }

  // A window's text through WM_GETTEXT; nullopt when the window does not answer
  // within the timeout (the program is inside an HTTP exchange, or gone).
  [[nodiscard]] std::optional<std::string> TextOf(HWND window, Millis timeout = 10_s) const;
  // The text of a control, empty when it cannot be read.
  [[nodiscard]] std::string ControlText(int id) const;
  [[nodiscard]] bool Checked(int id) const;

  // The browser box's result view, where the program shows what a run wrote when
  // the system has no HTML engine; null before anything was written.
  [[nodiscard]] HWND ResultView() const;
  // Its text (WM_GETTEXT), each link in it as <a href="...">text</a>.
  [[nodiscard]] std::string ResultText() const;

  // The log box, read now.
  [[nodiscard]] std::string LogText() const { return ControlText(kId编辑框3); }
  [[nodiscard]] std::vector<LogEntry> Log() const;
  [[nodiscard]] std::vector<std::string> LogMessages() const { return Messages(Log()); }
  // The log box as the mirror saw it after its last append, also after the process
  // has ended.
  [[nodiscard]] std::vector<LogEntry> MirroredLog() const;
  // The program's ANSI code page as the mirror saw it at the last append; 0 before.
  [[nodiscard]] UINT MirroredCodePage() const;
  // The log box's length in UTF-16 units (WM_GETTEXTLENGTH), without copying its
  // text; nullopt when the window does not answer within the timeout.
  [[nodiscard]] std::optional<std::size_t> LogLength(Millis timeout = 10_s) const;
  // Waits until the condition holds for the log's messages.
  bool WaitForLog(const std::function<bool(const std::vector<std::string>&)>& condition,
                  Millis timeout) const;
  // Waits until the message stands in the log at least count times.
  bool WaitForLogMessage(std::string_view message, Millis timeout, int count = 1) const;

  // The program's thread as the dispatch hook counted it: clipboard updates and timer
  // firings taken from its queue so far.
  [[nodiscard]] long ClipboardUpdates() const;
  [[nodiscard]] long TimerFires() const;
  // Posts a message to the window and waits until the thread has taken it, twice:
  // whatever was posted before, or by the handler running at the first post, has
  // been handled (outside a message box's loop). Empty on success, else the reason.
  [[nodiscard]] std::string Settle(Millis timeout = 10_s) const;
  // Waits until a clipboard update after the first `updatesBefore` has been taken,
  // the examination's timer after it has fired, and its handling has returned: a
  // message posted afterwards is taken too. Only for examinations that open no
  // message box. Empty on success, else the reason.
  [[nodiscard]] std::string WaitForClipboardExamined(long updatesBefore, Millis timeout) const;

  // Types into the link box (WM_SETTEXT, so the box reports a change).
  AsyncSend SetLinkText(std::string_view utf8) const;

  // The program's open message box, waited for.
  [[nodiscard]] std::optional<MessageBoxInfo> WaitForMessageBox(Millis timeout) const;
  // Every message box of the program that is open now, in no particular order.
  [[nodiscard]] std::vector<MessageBoxInfo> MessageBoxes() const;
  // The program's open message box with this text, waited for.
  [[nodiscard]] std::optional<MessageBoxInfo> WaitForMessageBoxWith(std::string_view text,
                                                                    Millis timeout) const;
  // Presses OK and waits until the box has gone.
  bool DismissMessageBox(const MessageBoxInfo& box, Millis timeout = 5_s) const;

  // The notification-area icon: a click's callbacks as a shell that took
  // NOTIFYICON_VERSION_4 sends them (the button's message, then NIN_SELECT after the
  // left button or WM_CONTEXTMENU after the right one).
  void PostTrayMouse(UINT mouseMessage) const;
  // One callback of a version-4 shell alone: NIN_KEYSELECT, say.
  void PostTrayEvent(UINT event) const;
  // A click on the shell's own window for the icon, which tells the program itself:
  // down and up of the left (WM_LBUTTONUP) or right (WM_RBUTTONUP) button.
  bool ClickTrayIcon(UINT upMessage) const;
  [[nodiscard]] bool TrayIconShown() const;
  // The tooltip of this program's icon, nullopt when the icon is not in the tray.
  [[nodiscard]] std::optional<std::string> TrayTooltip() const;
  // Finds the shell's window for this program's icon (its window and id, never a
  // neighbour's): at start, and after it put a lost icon back. The driver hides the
  // icon for a moment and shows it again to tell it apart.
  bool FindTrayIcon(Millis timeout);

  [[nodiscard]] bool Visible() const { return IsWindowVisible(window_) != FALSE; }
  bool WaitVisible(bool visible, Millis timeout) const;
  // A round trip through the window's message handling within the timeout.
  [[nodiscard]] bool Responds(Millis timeout) const;
  // The process's handle, GDI and USER object counts and its private memory, read
  // through a handle opened for PROCESS_QUERY_INFORMATION, and its owners' counts,
  // asked of its window; nullopt when it is gone or does not answer.
  [[nodiscard]] std::optional<ResourceCounts> Resources() const;

 private:
  [[nodiscard]] bool IsMessageBox(HWND window) const;
  [[nodiscard]] MessageBoxInfo ReadMessageBox(HWND window) const;

  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD processId_ = 0;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
  HWND trayIconWindow_ = nullptr;
  HHOOK mirrorHook_ = nullptr;
  HHOOK dispatchHook_ = nullptr;
  HANDLE mirrorMapping_ = nullptr;
  HANDLE mirrorLock_ = nullptr;
  const void* mirrorView_ = nullptr;
};

}  // namespace qv::e2e
