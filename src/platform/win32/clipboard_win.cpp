#include "platform/win32/clipboard_win.h"

#include <cstring>
#include <string>

#include "platform/win32/handle.h"
#include "platform/win32/wide_text_win.h"
#include "platform/win32/trace_win.h"

namespace qv::win {
namespace {

constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenRetryMs = 20;

}  // namespace

bool OpenClipboardRetrying(HWND owner) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (::OpenClipboard(owner)) return true;
    ::Sleep(kOpenRetryMs);
  }
  return false;
}

bool ClipboardHasText() {
  return ::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT);
}

std::optional<Text> GetClipboardText(HWND owner) {
  OpenClipboardScope open(::OpenClipboard(owner) != FALSE);
  if (!open) return std::nullopt;
  // The system converts CF_TEXT put there by others to CF_UNICODETEXT on request.
  GlobalLockScope lock(::GetClipboardData(CF_UNICODETEXT));
  if (lock.Data() == nullptr) return Text{};
  std::wstring_view text(static_cast<const wchar_t*>(lock.Data()), lock.Size() / sizeof(wchar_t));
  return FromPastedUtf16(text);
}

bool SetClipboardText(HWND owner, const Text& text) {
  std::wstring wide = ToUtf16(text);
  GlobalMemory memory(::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t)));
  if (!memory) return false;
  {
    GlobalLockScope lock(memory.Get());
    if (lock.Data() == nullptr) return false;
    std::memcpy(lock.Data(), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  }
  OpenClipboardScope open(OpenClipboardRetrying(owner));
  if (!open) {
    TraceFailure(L"OpenClipboard");
    return false;
  }
  if (!::EmptyClipboard()) {
    TraceFailure(L"EmptyClipboard");
    return false;
  }
  if (::SetClipboardData(CF_UNICODETEXT, memory.Get()) == nullptr) {
    TraceFailure(L"SetClipboardData");
    return false;
  }
  // The clipboard owns the memory now.
  (void)memory.Release();
  return true;
}

bool ClearClipboard(HWND owner) {
  OpenClipboardScope open(OpenClipboardRetrying(owner));
  return open && ::EmptyClipboard();
}

}  // namespace qv::win
