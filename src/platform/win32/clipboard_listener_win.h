// The main window as a clipboard format listener, and the subclass that hears its
// WM_CLIPBOARDUPDATE in front of the window's own procedure.
#pragma once

#include <functional>

#include "platform/win32/message_pump_win.h"
#include "platform/win32/windows_include.h"

namespace qv::win {

class ClipboardListener {
 public:
  explicit ClipboardListener(const MessagePump& pump) : pump_(pump) {}
  ~ClipboardListener();
  ClipboardListener(const ClipboardListener&) = delete;
  ClipboardListener& operator=(const ClipboardListener&) = delete;

  // Subclasses the window, then adds it to the system's listeners; onUpdate runs on
  // every WM_CLIPBOARDUPDATE from then on. False when the system refused the listener.
  bool Start(HWND window, std::function<void()> onUpdate);
  // Removes the window from the listeners; the subclass stays and only passes
  // messages on.
  void Stop();
  [[nodiscard]] bool Listening() const { return listening_; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  void Unhook();

  const MessagePump& pump_;
  HWND window_ = nullptr;
  bool listening_ = false;
  bool hooked_ = false;
  std::function<void()> onUpdate_;
};

}  // namespace qv::win
