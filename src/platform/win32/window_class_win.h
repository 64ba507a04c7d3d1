// Registering the program's own window classes: once per process, however many
// windows of a class are made.
#pragma once

#include "platform/win32/windows_include.h"

namespace qv::win {

// Whether this module has registered the class already. GetClassInfoExW wants cbSize
// set on the structure it fills.
[[nodiscard]] inline bool ClassRegistered(HINSTANCE instance, const wchar_t* name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  return ::GetClassInfoExW(instance, name, &windowClass) != FALSE;
}

// A class with an arrow cursor and a system-colour background; the caller adds icons
// and registers it.
[[nodiscard]] inline WNDCLASSEXW PlainWindowClass(HINSTANCE instance, const wchar_t* name,
                                                  WNDPROC procedure, int backgroundColor) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A system colour as a brush is the colour index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(backgroundColor + 1));
  windowClass.lpszClassName = name;
  return windowClass;
}

// A message-only window of the class (registered on first use) on the calling thread,
// whose procedure finds `self` through GWLP_USERDATA; null when it cannot be made.
// Message-only: no input, never shown, not enumerated among the top-level windows.
[[nodiscard]] inline HWND MessageOnlyWindow(const wchar_t* name, WNDPROC procedure, void* self) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!ClassRegistered(instance, name)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
  }
  HWND window = ::CreateWindowExW(0, name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                  nullptr);
  if (window != nullptr) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  return window;
}

}  // namespace qv::win
