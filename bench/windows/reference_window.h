// What the start-up references share: a window class that only ends the program when
// its window is destroyed, and the message loop. Windows headers only, so a reference
// links nothing the program would not.
#pragma once

#include <windows.h>

namespace qv::bench {

// ui_bench finds the references' windows by these.
constexpr wchar_t kBareWindowClass[] = L"QuorvexBenchBareWindow";
constexpr wchar_t kThemedWindowClass[] = L"QuorvexBenchThemedWindow";

inline LRESULT CALLBACK ReferenceProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The class the main window has: arrow cursor, dialog-face background.
inline bool RegisterReferenceClass(HINSTANCE instance, const wchar_t* name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ReferenceProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass) != 0;
}

// Shows the window and runs the loop until it ends; the exit code it ended with.
inline int ShowAndRun(HWND window) {
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace qv::bench
