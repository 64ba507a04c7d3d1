// The start-up reference: a Win32 program that opens one empty window and runs its
// message loop, built and linked like Quorvex.exe.
#include <windows.h>

#include "reference_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace qv::bench;
  if (!RegisterReferenceClass(instance, kBareWindowClass)) return 1;
  HWND window = CreateWindowExW(0, kBareWindowClass, L"bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 617, 494, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  return ShowAndRun(window);
}
