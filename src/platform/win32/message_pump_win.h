// The message loop's pieces that the main loop and ProcessPendingEvents share.
#pragma once

#include "platform/win32/windows_include.h"

namespace qv::win {

// After ExitProgram has begun, window procedures only do DefWindowProc's work.
[[nodiscard]] bool EventHandlingStopped();
void StopEventHandling();

// Esc pressed in the main window or one of its controls becomes a close request
// for the main window, unless the focused control takes the key itself (it asks
// for all keys in WM_GETDLGCODE). True when the message was used up.
bool TranslateEscape(const MSG& message, HWND mainWindow);

// Dispatches queued messages until the queue is empty or its next message is
// WM_QUIT, which stays queued.
void ProcessPendingMessages(HWND mainWindow);

// GetMessage loop until WM_QUIT; its exit code.
int RunMessageLoop(HWND mainWindow);

}  // namespace qv::win
