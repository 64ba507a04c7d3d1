// The desktop services on Win32. The window that owns the controls attaches them
// and routes their notifications here; texts cross into UTF-16 at this layer.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "platform/timers.h"
#include "platform/win32/clipboard_listener_win.h"
#include "platform/win32/message_pump_win.h"
#include "platform/win32/tray_icon_win.h"
#include "platform/win32/windows_include.h"

namespace qv::win {

class BrowserBox;
class EditBox;

class WindowsDesktop final : public DesktopServices {
 public:
  WindowsDesktop(UINT trayIconId, UINT trayCallbackMessage);
  ~WindowsDesktop() override;
  WindowsDesktop(const WindowsDesktop&) = delete;
  WindowsDesktop& operator=(const WindowsDesktop&) = delete;

  void Attach(Control control, HWND window);
  [[nodiscard]] HWND Window(Control control) const;
  // The box's link clicks and cancelled navigations go to OpenUrl; its control
  // sees the loop's key messages first.
  void AttachBrowser(std::unique_ptr<BrowserBox> box);
  [[nodiscard]] BrowserBox* Browser() const { return browser_.get(); }
  // Initialises OLE on the thread (once) and embeds the control into the box.
  void EmbedBrowser();
  // The control let go of, then OLE uninitialised if EmbedBrowser initialised it:
  // at the end, in this order. Idempotent.
  void ReleaseBrowser();
  [[nodiscard]] bool OleStarted() const { return oleStarted_; }

  // An edit box whose Content writes go through its wrapper, which raises the
  // box's text-changed event; the wrapper outlives the desktop's use of it.
  void AttachEditBox(Control control, EditBox& box);
  // Runs on every WM_CLIPBOARDUPDATE while the listener is on.
  std::function<void()> onClipboardNotification;
  // Runs by ExitProgram before the process ends.
  std::function<void()> exitRoutine;

  // From now on, what the loop's handling of one message writes to the edit boxes and
  // the browser box reaches them once that handling is over, on a timer of no delay:
  // each box's appends together, and only the last of the browser box's renderings.
  // Under Wine each append to a box whose scroll bar shows, and each rendering, costs
  // milliseconds: a copied link's request waited behind them, and four links caught
  // at once held the window for tens of milliseconds. Reading or writing the box, a
  // write to the document, a message box and the end write what is pending first.
  void BatchWrites(Timers& timers) { writeTimers_ = &timers; }
  // Writes what is pending: the appends in order, then the last rendering.
  void FlushWrites();

  // Explorer came back (the "TaskbarCreated" broadcast): the icon goes back in.
  void OnTaskbarCreated();
  [[nodiscard]] const TrayIcon& Tray() const { return tray_; }
  // The thread's loop; window procedures ask it whether handling has stopped.
  [[nodiscard]] const MessagePump& Pump() const { return pump_; }
  [[nodiscard]] bool EventHandlingStopped() const { return pump_.Stopped(); }

  PropertyValue GetProperty(Control control, Property property) override;
  void SetProperty(Control control, Property property, const PropertyValue& value) override;
  void ShowMessage(const Text& text) override;
  void SetTrayIcon(bool withImage, const Text& tooltip) override;
  bool ClipboardHasText() override;
  std::optional<Text> GetClipboardText() override;
  void SetClipboardText(const Text& text) override;
  void ClearClipboard() override;
  void StartClipboardListener() override;
  void StopClipboardListener() override;
  [[nodiscard]] bool ListensToClipboard() const { return listener_.Listening(); }
  void AppendEditText(Control editBox, const Text& text) override;
  std::shared_ptr<Document> BrowserDocument() override;
  void OpenUrl(const Text& url) override;
  void ProcessPendingEvents() override;
  [[noreturn]] void ExitProgram(int code) override;

 private:
  static constexpr std::size_t kControlCount = 6;

  class HeldDocument;

  void WriteAppend(Control editBox, const Text& text);
  void FlushAppendsTo(Control control);
  void HoldRendering(const Text& markup);
  void ScheduleFlush();

  std::array<HWND, kControlCount> windows_{};
  std::array<EditBox*, kControlCount> editBoxes_{};
  MessagePump pump_;
  ClipboardListener listener_{pump_};
  TrayIcon tray_;
  std::unique_ptr<BrowserBox> browser_;
  bool oleStarted_ = false;
  Timers* writeTimers_ = nullptr;
  TimerId writeFlush_ = 0;
  std::vector<std::pair<Control, Text>> pendingAppends_;  // in order, one run per box
  std::optional<Text> pendingMarkup_;
};

}  // namespace qv::win
