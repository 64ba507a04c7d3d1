// The HTTP client port over wininet.dll. Each member forwards one call unchanged;
// only the integer widths differ (DWORD is unsigned long on Windows).
#include "platform/internet.h"
#include "platform/win32/trace_win.h"
#include "platform/win32/windows_include.h"

#include <wininet.h>

namespace qv {
namespace {

class WinInet final : public InternetApi {
 public:
  InternetHandle InternetOpenA(const char* agent, std::uint32_t accessType, const char* proxy,
                               const char* proxyBypass, std::uint32_t flags) override {
    return ::InternetOpenA(agent, accessType, proxy, proxyBypass, flags);
  }

  InternetHandle InternetConnectA(InternetHandle internet, const char* host, std::uint16_t port,
                                  const char* user, const char* password, std::uint32_t service,
                                  std::uint32_t flags, std::uintptr_t context) override {
    return ::InternetConnectA(internet, host, port, user, password, service, flags, context);
  }

  InternetHandle HttpOpenRequestA(InternetHandle connection, const char* verb, const char* path,
                                  const char* version, const char* referrer,
                                  const char** acceptTypes, std::uint32_t flags,
                                  std::uintptr_t context) override {
    return ::HttpOpenRequestA(connection, verb, path, version, referrer, acceptTypes, flags,
                              context);
  }

  // The library copies the option value; it never writes through the pointer.
  bool InternetSetOptionA(InternetHandle handle, std::uint32_t option, const void* buffer,
                          std::uint32_t length) override {
    return ::InternetSetOptionA(handle, option, const_cast<void*>(buffer), length) != FALSE;
  }

  // The body pointer is declared writable but only read.
  bool HttpSendRequestA(InternetHandle request, const char* headers, std::uint32_t headersLength,
                        const void* body, std::uint32_t bodyLength) override {
    const bool sent = ::HttpSendRequestA(request, headers, headersLength, const_cast<void*>(body),
                                         bodyLength) != FALSE;
    // The request routine reads on regardless; a developer wants to know why.
    if (!sent) win::TraceFailure(L"HttpSendRequestA");
    return sent;
  }

  bool InternetReadFile(InternetHandle request, void* buffer, std::uint32_t toRead,
                        std::uint32_t* count) override {
    DWORD read = 0;
    BOOL ok = ::InternetReadFile(request, buffer, toRead, &read);
    *count = ok ? read : 0;
    return ok != FALSE;
  }

  bool HttpQueryInfoA(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                      std::uint32_t* length, std::uint32_t* index) override {
    DWORD size = *length;
    DWORD at = index != nullptr ? *index : 0;
    BOOL ok = ::HttpQueryInfoA(request, infoLevel, buffer, &size, index != nullptr ? &at : nullptr);
    *length = size;
    if (index != nullptr) *index = at;
    return ok != FALSE;
  }

  bool InternetCloseHandle(InternetHandle handle) override {
    return ::InternetCloseHandle(handle) != FALSE;
  }

  std::uint32_t LastError() override { return ::GetLastError(); }
};

}  // namespace

InternetApi& SystemInternet() {
  static WinInet internet;
  return internet;
}

}  // namespace qv
