// The message loop's pieces that the main loop and ProcessPendingEvents share.
#pragma once

#include "platform/win32/windows_include.h"

#include <functional>

namespace qv::win {

// The thread's message loop and whether event handling has stopped. One per program,
// owned by the desktop services; window procedures ask it before running a handler.
class MessagePump {
 public:
  MessagePump() = default;
  MessagePump(const MessagePump&) = delete;
  MessagePump& operator=(const MessagePump&) = delete;

  // After ExitProgram has begun, window procedures only do DefWindowProc's work.
  [[nodiscard]] bool Stopped() const { return stopped_; }
  void Stop() { stopped_ = true; }

  // Dispatches queued messages until the queue is empty or its next message is
  // WM_QUIT, which stays queued.
  void ProcessPending(HWND mainWindow) const;
  // GetMessage loop until WM_QUIT; its exit code.
  int Run(HWND mainWindow) const;

  // Sees each message first, before Esc is looked at and before translation and
  // dispatch; true when it used the message up. The browser box's control takes its
  // keys here.
  std::function<bool(MSG& message)> keyFilter;

 private:
  void Dispatch(MSG& message, HWND mainWindow) const;
  bool stopped_ = false;
};

// Esc pressed in the main window or one of its controls becomes a close request
// for the main window, unless the focused control takes the key itself (it asks
// for all keys in WM_GETDLGCODE). True when the message was used up.
bool TranslateEscape(const MSG& message, HWND mainWindow);

}  // namespace qv::win
