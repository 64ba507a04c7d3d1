#include "platform/win32/trace_win.h"

#include "platform/win32/windows_include.h"

namespace qv::win {

std::wstring FailureTraceLine(std::wstring_view call, unsigned long error) {
  std::wstring line = L"Quorvex: ";
  line.append(call);
  line += L" failed, GetLastError ";
  line += std::to_wstring(error);
  line += L'\n';
  return line;
}

void TraceFailure(std::wstring_view call) {
  const DWORD error = ::GetLastError();
  ::OutputDebugStringW(FailureTraceLine(call, error).c_str());
  // The caller goes on as if nothing was traced.
  ::SetLastError(error);
}

}  // namespace qv::win
