// The kinds of handle our owners (handle.h) count, and how a test reads the counts
// from outside: the registered message below, with a kind in wParam, answered with
// what the owners of that kind hold. Only a program started with QV_TEST_COUNTERS=1
// answers; asked for kHandleKindCount it answers kHandleKindCount, so a driver can
// tell an answer from a window that let the message pass.
#pragma once

namespace qv::win {

enum class HandleKind : int {
  Kernel,
  Icon,
  Font,
  Window,
  GlobalMemory,
  GlobalLock,
  Bstr,
  SafeArray,
  MappedView,
  OpenClipboard,
  LocalMemory,
  TaskMemory,
  Com,
};
inline constexpr int kHandleKindCount = static_cast<int>(HandleKind::Com) + 1;

inline constexpr const char* kHandleKindNames[kHandleKindCount] = {
    "kernel handles", "icons",       "fonts",      "windows",       "global memory blocks",
    "global locks",   "BSTRs",       "SAFEARRAYs", "mapped views", "clipboard openings",
    "local memory blocks", "task memory blocks", "COM pointers",
};

inline constexpr wchar_t kHeldHandlesMessage[] = L"QuorvexV1.3.HeldHandles";
inline constexpr wchar_t kTestCountersVariable[] = L"QV_TEST_COUNTERS";

}  // namespace qv::win
