// The program's entry point.
#include "platform/win32/windows_include.h"

#include <commctrl.h>
#include <ole2.h>

#include <string>

#include "log/log.h"
#include "platform/clock.h"
#include "platform/internet.h"
#include "platform/runtime.h"
#include "platform/win32/single_instance_win.h"
#include "platform/win32/waits_win.h"
#include "resolver/resolver.h"
#include "settings/settings.h"
#include "ui/handlers.h"
#include "ui/main_window_win.h"
#include "ui/window_ids.h"

namespace qv::ui {
namespace {

// How long a later copy waits for the first copy's window while that one starts.
constexpr DWORD kFirstWindowWaitMs = 10000;
constexpr DWORD kInstanceKeyLimit = 64;

std::wstring InstanceName() {
  std::wstring name = kInstanceName;
  wchar_t key[kInstanceKeyLimit] = {};
  const DWORD length = ::GetEnvironmentVariableW(kInstanceKeyVariable, key, kInstanceKeyLimit);
  if (length > 0 && length < kInstanceKeyLimit) name += L"." + std::wstring(key, length);
  return name;
}

}  // namespace

int StartUp() {
  // Before anything else: a second copy only hands the start to the first.
  static win::SingleInstance instance(InstanceName());
  if (!instance.First()) {
    instance.Signal(::RegisterWindowMessageW(kShowInstanceMessage), kFirstWindowWaitMs);
    return 0;
  }

  // After the claim: a second copy hands over and leaves the first one's resolver be.
  const ResolverChoice resolver = ChooseResolverBase(ReadResolverSources(), ResolverBase());
  SetResolverBase(resolver.base);

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  static win::WindowsDesktop desktop(kTrayIconId, kTrayCallbackMessage);
  static win::TimerWait waits(desktop);
  Services& services = Installed();
  services.desktop = &desktop;
  services.clock = &SystemClock();
  services.internet = &SystemInternet();
  services.waits = &waits;
  services.runResolution = RunResolution;
  desktop.exitRoutine = OnProgramExit;
  desktop.onClipboardNotification = OnClipboardNotification;

  static MainWindow window(desktop);
  if (!window.Create()) return 1;
  instance.Publish(window.Handle());
  OnWindowCreated();
  for (const Text& line : resolver.logLines) AppendLog(line);
  ::ShowWindow(window.Handle(), SW_SHOW);
  // The controls too are painted now, not after the browser control below.
  ::RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  OnWindowShown();
  // OLE and the web-browser control take about as long as the whole window: they
  // come with the loop's first message. No link can reach the program before its
  // loop runs, so the browser box is complete before one can.
  window.HostBrowserSoon();
  int code = desktop.Pump().Run(window.Handle());
  if (window.OleStarted()) ::OleUninitialize();
  return code;
}

}  // namespace qv::ui

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return qv::ui::StartUp(); }
