// The DPI of windows and the system. The per-monitor functions arrived with Windows 10
// 1607; imported directly they would keep the program from starting on Windows 7 and
// 8.1, so they are looked up in user32 at run time, and each has a fallback at the
// system's DPI (the only one those systems give a program).
#pragma once

#include "platform/win32/windows_include.h"

namespace qv::win {

// GetDpiForSystem, or LOGPIXELSY of the screen.
[[nodiscard]] UINT SystemDpi();
// GetDpiForWindow, or the system's DPI; never 0.
[[nodiscard]] UINT WindowDpi(HWND window);
// GetSystemMetricsForDpi, or GetSystemMetrics scaled from the system's DPI.
[[nodiscard]] int SystemMetricForDpi(int metric, UINT dpi);
// AdjustWindowRectExForDpi, or AdjustWindowRectEx with the frame scaled the same way.
bool AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace qv::win
