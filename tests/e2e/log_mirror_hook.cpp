// Runs inside the program: after each message that may have changed the log box,
// copies the box's text into the mirror that the driver created for this process.
#include <windows.h>

#include "log_mirror.h"
#include "platform/win32/timers_win.h"
#include "ui/window_ids.h"

namespace {

// The counts, mapped once for the process's life: the hook runs for every message.
qv::e2e::mirror::Dispatches* Counts() {
  static qv::e2e::mirror::Dispatches* counts = [] {
    const auto names = qv::e2e::mirror::NamesFor(GetCurrentProcessId());
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, names.mapping);
    if (!mapping) return static_cast<qv::e2e::mirror::Dispatches*>(nullptr);
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(qv::e2e::mirror::Header));
    CloseHandle(mapping);  // the view keeps the mapping
    return view ? &static_cast<qv::e2e::mirror::Header*>(view)->dispatches : nullptr;
  }();
  return counts;
}

bool IsTimersWindow(HWND window) {
  wchar_t name[64] = {};
  return window && GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, qv::kTimersWindowClass) == 0;
}

void CopyLogBox(HWND logBox) {
  const auto names = qv::e2e::mirror::NamesFor(GetCurrentProcessId());
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, names.mapping);
  if (!mapping) return;
  HANDLE lock = OpenMutexW(SYNCHRONIZE, FALSE, names.lock);
  if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) {
    const DWORD wait = lock ? WaitForSingleObject(lock, 2000) : WAIT_OBJECT_0;
    auto* header = static_cast<qv::e2e::mirror::Header*>(view);
    auto* text = reinterpret_cast<wchar_t*>(header + 1);
    const int copied = GetWindowTextW(logBox, text, static_cast<int>(qv::e2e::mirror::kMaxChars));
    header->length = copied > 0 ? static_cast<DWORD>(copied) : 0;
    header->codePage = GetACP();
    if (lock && (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)) ReleaseMutex(lock);
    UnmapViewOfFile(view);
  }
  if (lock) CloseHandle(lock);
  CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MirrorLogBox(int code, WPARAM wParam,
                                                               LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // The log only ever grows by replacing the empty selection at its end.
    if ((call->message == EM_REPLACESEL || call->message == WM_SETTEXT) &&
        GetDlgCtrlID(call->hwnd) == qv::kId编辑框3) {
      CopyLogBox(call->hwnd);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK CountDispatches(int code, WPARAM wParam,
                                                                  LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    if (auto* counts = Counts()) {
      const auto* message = reinterpret_cast<const MSG*>(lParam);
      const LONG taken = InterlockedIncrement(&counts->taken);
      if (message->message == WM_CLIPBOARDUPDATE) {
        InterlockedExchange(&counts->lastUpdate, taken);
        InterlockedIncrement(&counts->clipboardUpdates);
      } else if (message->message == WM_NULL) {
        InterlockedIncrement(&counts->probes);
      } else if ((message->message == WM_TIMER || message->message == qv::win::kTimerDueMessage) &&
                 IsTimersWindow(message->hwnd)) {
        InterlockedExchange(&counts->lastTimer, taken);
        InterlockedIncrement(&counts->timerFires);
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
