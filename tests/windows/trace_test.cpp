// Ignored failures show in the debug output, seen here the way a debugger sees it:
// OutputDebugString raises a print exception that a vectored handler receives first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internet.h"
#include "platform/win32/trace_win.h"
#include "platform/win32/tray_icon_win.h"
#include "platform/win32/windows_include.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

constexpr DWORD kPrintException = 0x40010006;      // DBG_PRINTEXCEPTION_C
constexpr DWORD kWidePrintException = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

std::vector<std::wstring>* gPrinted = nullptr;

LONG CALLBACK CatchPrints(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  if (gPrinted == nullptr || record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  const auto length = static_cast<std::size_t>(record.ExceptionInformation[0]);
  if (record.ExceptionCode == kWidePrintException) {
    const auto* text = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]);
    gPrinted->emplace_back(text, length > 0 ? length - 1 : 0);
  } else if (record.ExceptionCode == kPrintException) {
    const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    gPrinted->emplace_back(text, text + (length > 0 ? length - 1 : 0));
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// Collects what OutputDebugString receives while it lives.
class DebugOutput {
 public:
  DebugOutput() : handler_(::AddVectoredExceptionHandler(1, &CatchPrints)) { gPrinted = &printed_; }
  ~DebugOutput() {
    gPrinted = nullptr;
    if (handler_ != nullptr) ::RemoveVectoredExceptionHandler(handler_);
  }
  DebugOutput(const DebugOutput&) = delete;
  DebugOutput& operator=(const DebugOutput&) = delete;

  // A wide print may come a second time as its narrow copy: one entry each.
  [[nodiscard]] bool Saw(const std::wstring& line) const {
    for (const std::wstring& printed : printed_) {
      if (printed == line) return true;
    }
    return false;
  }

 private:
  void* handler_;
  std::vector<std::wstring> printed_;
};

TEST(FailureTrace, AFailedSendIsTracedWithItsErrorKeptForTheCaller) {
  InternetApi& internet = SystemInternet();
  DebugOutput output;
  // A handle that was never opened: the send fails at once, without the network.
  const bool sent = internet.HttpSendRequestA(nullptr, nullptr, 0, nullptr, 0);
  const DWORD error = ::GetLastError();
  ASSERT_FALSE(sent);
  ASSERT_NE(error, 0u);
  EXPECT_TRUE(output.Saw(win::FailureTraceLine(L"HttpSendRequestA", error)));
}

// A shell that refuses everything, as one does while it restarts.
BOOL WINAPI RefusingShell(DWORD, PNOTIFYICONDATAW) {
  ::SetLastError(ERROR_TIMEOUT);
  return FALSE;
}

TEST(FailureTrace, RefusedTrayCallsAreTracedWithTheirAction) {
  DebugOutput output;
  {
    win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage, &RefusingShell);
    EXPECT_FALSE(tray.Set("tip"));
  }
  // The add is refused, then the modification it falls back on.
  EXPECT_TRUE(output.Saw(win::FailureTraceLine(L"Shell_NotifyIconW(NIM_ADD)", ERROR_TIMEOUT)));
  EXPECT_TRUE(output.Saw(win::FailureTraceLine(L"Shell_NotifyIconW(NIM_MODIFY)", ERROR_TIMEOUT)));
}

}  // namespace
}  // namespace qv::wintest
