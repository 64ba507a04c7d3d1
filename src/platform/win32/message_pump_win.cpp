#include "platform/win32/message_pump_win.h"

namespace qv::win {

void MessagePump::Dispatch(MSG& message, HWND mainWindow) const {
  if (keyFilter && keyFilter(message)) return;
  if (TranslateEscape(message, mainWindow)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

bool TranslateEscape(const MSG& message, HWND mainWindow) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || mainWindow == nullptr) {
    return false;
  }
  if (message.hwnd != mainWindow && !::IsChild(mainWindow, message.hwnd)) return false;
  if (message.hwnd != mainWindow) {
    LRESULT wants = ::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                                   reinterpret_cast<LPARAM>(&message));
    if (wants & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  }
  ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  return true;
}

void MessagePump::ProcessPending(HWND mainWindow) const {
  MSG message;
  // Look before taking: a WM_QUIT must stay for the loop that owns it.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT) break;
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
    if (message.message == WM_QUIT) {
      // Sent messages handled by the first peek may have let a quit through first.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    Dispatch(message, mainWindow);
  }
}

int MessagePump::Run(HWND mainWindow) const {
  MSG message;
  BOOL got;
  while ((got = ::GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return -1;
    Dispatch(message, mainWindow);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace qv::win
