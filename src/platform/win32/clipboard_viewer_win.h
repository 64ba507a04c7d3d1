// The main window's place in the clipboard-viewer chain, and the window procedure
// that the clipboard monitor puts in front of the window's own.
#pragma once

#include <functional>

#include "platform/win32/windows_include.h"

namespace qv::win {

// Registers the window as a clipboard viewer, then makes MonitorWindowProc its
// window procedure; onNotification runs on every WM_DRAWCLIPBOARD from then on.
void JoinClipboardChain(HWND window, std::function<void()> onNotification);
// Takes the window out of the chain; its window procedure stays.
void LeaveClipboardChain();

LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qv::win
