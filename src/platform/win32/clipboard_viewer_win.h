// The main window's place in the clipboard-viewer chain, and the subclass that the
// clipboard monitor puts in front of the window's own procedure.
#pragma once

#include <functional>

#include "platform/win32/message_pump_win.h"
#include "platform/win32/windows_include.h"

namespace qv::win {

class ClipboardViewer {
 public:
  explicit ClipboardViewer(const MessagePump& pump) : pump_(pump) {}
  ~ClipboardViewer();
  ClipboardViewer(const ClipboardViewer&) = delete;
  ClipboardViewer& operator=(const ClipboardViewer&) = delete;

  // Registers the window as a clipboard viewer, then subclasses it; onNotification
  // runs on every WM_DRAWCLIPBOARD from then on.
  void Join(HWND window, std::function<void()> onNotification);
  // Takes the window out of the chain; the subclass stays and only passes messages on.
  void Leave();
  [[nodiscard]] bool Joined() const { return joined_; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  void Unhook();

  const MessagePump& pump_;
  HWND window_ = nullptr;
  bool joined_ = false;
  bool hooked_ = false;
  HWND NextClipboardViewer = nullptr;
  std::function<void()> onNotification_;
};

}  // namespace qv::win
