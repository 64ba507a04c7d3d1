// The log mirror: a hook library loaded into the program copies the log box's text
// into shared memory after every append, so the driver can read the last entries of a
// process that has just ended.
#pragma once

#include <windows.h>

#include <cwchar>

namespace qv::e2e::mirror {

// Shared memory: the program's ANSI code page, the text's length in UTF-16 units,
// then the text.
struct Header {
  DWORD codePage;
  DWORD length;
};
inline constexpr DWORD kBytes = 4u << 20;
inline constexpr DWORD kMaxChars = (kBytes - sizeof(Header)) / sizeof(wchar_t);

// The hook procedure that the library exports (WH_CALLWNDPROCRET).
inline constexpr char kHookProcedure[] = "MirrorLogBox";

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
