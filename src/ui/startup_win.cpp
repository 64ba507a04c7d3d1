// The program's entry point.
#include "platform/win32/windows_include.h"

#include <commctrl.h>

#include <string>

#include "log/log.h"
#include "platform/clock.h"
#include "platform/internet.h"
#include "platform/runtime.h"
#include "platform/win32/single_instance_win.h"
#include "jobs/jobs.h"
#include "platform/win32/timers_win.h"
#include "platform/win32/worker_win.h"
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
    // A first copy that never showed its window leaves nothing to bring forward:
    // no window of this copy's own either (two would fight over the tray and the
    // clipboard), but an exit code that says the hand-over did not happen.
    return instance.Signal(::RegisterWindowMessageW(kShowInstanceMessage), kFirstWindowWaitMs)
               ? 0
               : 1;
  }

  // After the claim: a second copy hands over and leaves the first one's resolver be.
  const ResolverChoice resolver = ChooseResolverBase(ReadResolverSources(), ResolverBase());
  SetResolverBase(resolver.base);

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  static win::WindowsDesktop desktop(kTrayIconId, kTrayCallbackMessage);
  // On this thread, the window's: the timers fire from its loop.
  static win::WindowTimers timers(kTimersWindowClass, &desktop.Pump());
  desktop.BatchWrites(timers);
  Services& services = Installed();
  services.desktop = &desktop;
  services.clock = &SystemClock();
  services.internet = &SystemInternet();
  services.timers = &timers;
  services.runResolution = [](const Text& shareId, const Text& extractionCode) {
    SessionJobs().Add(shareId, extractionCode);
  };
  desktop.exitRoutine = OnProgramExit;
  desktop.onClipboardNotification = OnClipboardNotification;

  static MainWindow window(desktop);
  if (!window.Create()) return 1;
  // Made on this thread, whose loop delivers what the workers finish.
  static win::ThreadWorker worker;
  services.worker = &worker;
  instance.Publish(window.Handle());
  OnWindowCreated();
  for (const Text& line : resolver.logLines) AppendLog(line);
  ::ShowWindow(window.Handle(), SW_SHOW);
  // The controls too are painted now, not after the browser control below.
  ::RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  OnWindowShown();
  // OLE and the web-browser control take about as long as the whole window: they
  // come with the loop's first message, and the clipboard is listened to only once
  // the box is complete, so that no copy finds it half made.
  window.HostBrowserSoon();
  int code = desktop.Pump().Run(window.Handle());
  desktop.ReleaseBrowser();
  return code;
}

}  // namespace qv::ui

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return qv::ui::StartUp(); }
