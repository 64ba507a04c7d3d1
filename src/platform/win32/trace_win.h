// A developer's trace of the failures the program goes on without: a call whose
// result the behaviour ignores still says that it failed, and why. It goes to
// OutputDebugStringW, so a debugger or Wine's WINEDEBUG=+debugstr shows it without a
// rebuild; users see nothing.
#pragma once

#include <string>
#include <string_view>

namespace qv::win {

// "Quorvex: <call> failed, GetLastError <code>\n"; reads GetLastError first, so call
// it straight after the call that failed.
void TraceFailure(std::wstring_view call);

// The line TraceFailure writes for a call and an error code.
[[nodiscard]] std::wstring FailureTraceLine(std::wstring_view call, unsigned long error);

}  // namespace qv::win
