#include "platform/win32/dpi_win.h"

namespace qv::win {
namespace {

// What a screen that reports nothing is taken for.
constexpr UINT kPlainDpi = 96;

using DpiForSystemFn = UINT(WINAPI*)();
using DpiForWindowFn = UINT(WINAPI*)(HWND);
using MetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

struct DpiFunctions {
  DpiForSystemFn forSystem = nullptr;
  DpiForWindowFn forWindow = nullptr;
  MetricsForDpiFn metrics = nullptr;
  AdjustForDpiFn adjust = nullptr;
};

template <typename Fn>
Fn Lookup(HMODULE user32, const char* name) {
  // FARPROC to the real signature: the documented way to call what GetProcAddress finds.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

const DpiFunctions& Functions() {
  static const DpiFunctions functions = [] {
    DpiFunctions found;
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return found;
    found.forSystem = Lookup<DpiForSystemFn>(user32, "GetDpiForSystem");
    found.forWindow = Lookup<DpiForWindowFn>(user32, "GetDpiForWindow");
    found.metrics = Lookup<MetricsForDpiFn>(user32, "GetSystemMetricsForDpi");
    found.adjust = Lookup<AdjustForDpiFn>(user32, "AdjustWindowRectExForDpi");
    return found;
  }();
  return functions;
}

UINT ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kPlainDpi;
}

}  // namespace

UINT SystemDpi() {
  const UINT dpi = Functions().forSystem != nullptr ? Functions().forSystem() : 0;
  return dpi != 0 ? dpi : ScreenDpi();
}

UINT WindowDpi(HWND window) {
  const UINT dpi = Functions().forWindow != nullptr && window != nullptr
                       ? Functions().forWindow(window)
                       : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

int SystemMetricForDpi(int metric, UINT dpi) {
  if (Functions().metrics != nullptr) return Functions().metrics(metric, dpi);
  return ::MulDiv(::GetSystemMetrics(metric), static_cast<int>(dpi),
                  static_cast<int>(SystemDpi()));
}

bool AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  if (Functions().adjust != nullptr) {
    return Functions().adjust(&rect, style, FALSE, exStyle, dpi) != FALSE;
  }
  // The frame as the system draws it, scaled like everything else.
  RECT frame{};
  if (!::AdjustWindowRectEx(&frame, style, FALSE, exStyle)) return false;
  const int system = static_cast<int>(SystemDpi());
  const int target = static_cast<int>(dpi);
  rect.left += ::MulDiv(frame.left, target, system);
  rect.top += ::MulDiv(frame.top, target, system);
  rect.right += ::MulDiv(frame.right, target, system);
  rect.bottom += ::MulDiv(frame.bottom, target, system);
  return true;
}

}  // namespace qv::win
