// The log mirror: a hook library loaded into the program copies the log box's text
// into shared memory after every append, so the driver can read the last entries of a
// process that has just ended.
#pragma once

#include <windows.h>

#include <cwchar>

namespace qv::e2e::mirror {

// What the program's thread took from its queue, counted by the second hook
// (WH_GETMESSAGE) as each message is removed: a message taken after another shows
// that the other's handling has returned.
struct Dispatches {
  volatile LONG taken;             // every message removed from the queue
  volatile LONG clipboardUpdates;  // WM_CLIPBOARDUPDATE
  volatile LONG lastUpdate;        // `taken` at the last WM_CLIPBOARDUPDATE
  volatile LONG timerFires;        // WM_TIMER or a due timer's message, of the timers window
  volatile LONG lastTimer;         // `taken` at the last of those
  volatile LONG probes;            // WM_NULL posted to the thread's windows
};

// Shared memory: the program's ANSI code page, the text's length in UTF-16 units,
// the dispatch counts, then the text.
struct Header {
  DWORD codePage;
  DWORD length;
  Dispatches dispatches;
};
inline constexpr DWORD kBytes = 4u << 20;
inline constexpr DWORD kMaxChars = (kBytes - sizeof(Header)) / sizeof(wchar_t);

// The hook procedures that the library exports: WH_CALLWNDPROCRET and WH_GETMESSAGE.
inline constexpr char kHookProcedure[] = "MirrorLogBox";
inline constexpr char kDispatchHookProcedure[] = "CountDispatches";

struct Names {
  wchar_t mapping[64];
  wchar_t lock[64];
};

// Per process, so that programs running side by side keep their own mirrors.
inline Names NamesFor(DWORD processId) {
  Names names{};
  std::swprintf(names.mapping, 64, L"Local\\QuorvexLogMirror.%lu", processId);
  std::swprintf(names.lock, 64, L"Local\\QuorvexLogMirrorLock.%lu", processId);
  return names;
}

}  // namespace qv::e2e::mirror
