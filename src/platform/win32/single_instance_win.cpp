#include "platform/win32/single_instance_win.h"

#include <cstdint>

namespace qv::win {
namespace {

constexpr DWORD kViewBytes = sizeof(std::int64_t);
constexpr DWORD kPollMs = 20;

// Window handles are 32-bit values shared by every process of the session; 64 bits
// keep the layout the same for a 32-bit and a 64-bit build.
volatile std::int64_t* Slot(const MappedView& view) {
  return static_cast<volatile std::int64_t*>(view.Get());
}

}  // namespace

SingleInstance::SingleInstance(const std::wstring& name) {
  // A named section rather than a mutex: the object that tells who came first also
  // carries the window handle, and it goes with the last process holding it.
  const std::wstring fullName = L"Local\\" + name;
  ::SetLastError(ERROR_SUCCESS);
  mapping_.Reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      kViewBytes, fullName.c_str()));
  if (!mapping_) return;
  first_ = ::GetLastError() != ERROR_ALREADY_EXISTS;
  view_.Reset(::MapViewOfFile(mapping_.Get(), first_ ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0,
                              kViewBytes));
}

void SingleInstance::Publish(HWND window) {
  if (!first_ || !view_) return;
  *Slot(view_) = static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(window));
}

bool SingleInstance::Signal(UINT message, DWORD timeoutMs) const {
  if (first_ || !view_) return false;
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  HWND window = nullptr;
  for (;;) {
    window = reinterpret_cast<HWND>(static_cast<INT_PTR>(*Slot(view_)));
    if (window != nullptr && ::IsWindow(window)) break;
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(kPollMs);
  }
  // This process was just started by the user and may take the foreground; the
  // first copy may only when it is handed that right.
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  ::AllowSetForegroundWindow(processId);
  return ::PostMessageW(window, message, 0, 0) != FALSE;
}

}  // namespace qv::win
