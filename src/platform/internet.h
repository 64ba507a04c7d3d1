// The HTTP client library's operations, one virtual per WinINet call the request
// routine makes, with the same arguments. The Windows implementation forwards to
// wininet.dll; tests record the calls.
#pragma once

#include <cstdint>

#include "text/text.h"

namespace qv {

// Opaque WinINet handle; null on failure.
using InternetHandle = void*;

inline constexpr std::uint32_t kInternetOpenTypeDirect = 1;
inline constexpr std::uint32_t kInternetOpenTypeProxy = 3;
inline constexpr std::uint32_t kInternetServiceHttp = 3;
inline constexpr std::uint32_t kInternetOptionSecurityFlags = 31;
inline constexpr std::uint32_t kHttpQueryRawHeadersCrlf = 22;

class InternetApi {
 public:
  virtual ~InternetApi() = default;
  // proxy and proxyBypass may be null (no proxy) or texts; the difference matters.
  virtual InternetHandle InternetOpenA(const char* agent, std::uint32_t accessType,
                                       const char* proxy, const char* proxyBypass,
                                       std::uint32_t flags) = 0;
  virtual InternetHandle InternetConnectA(InternetHandle internet, const char* host,
                                          std::uint16_t port, const char* user,
                                          const char* password, std::uint32_t service,
                                          std::uint32_t flags, std::uintptr_t context) = 0;
  virtual InternetHandle HttpOpenRequestA(InternetHandle connection, const char* verb,
                                          const char* path, const char* version,
                                          const char* referrer, const char** acceptTypes,
                                          std::uint32_t flags, std::uintptr_t context) = 0;
  virtual bool InternetSetOptionA(InternetHandle handle, std::uint32_t option,
                                  const void* buffer, std::uint32_t length) = 0;
  virtual bool HttpSendRequestA(InternetHandle request, const char* headers,
                                std::uint32_t headersLength, const void* body,
                                std::uint32_t bodyLength) = 0;
  // *count is cleared before any work, so a failed read reports 0.
  virtual bool InternetReadFile(InternetHandle request, void* buffer, std::uint32_t toRead,
                                std::uint32_t* count) = 0;
  // Leaves the buffer untouched when the block does not fit.
  virtual bool HttpQueryInfoA(InternetHandle request, std::uint32_t infoLevel, void* buffer,
                              std::uint32_t* length, std::uint32_t* index) = 0;
  virtual bool InternetCloseHandle(InternetHandle handle) = 0;
  // The calling thread's last error, read right after a call that failed: a WinINet
  // error (12000 and up) or a system one.
  virtual std::uint32_t LastError() = 0;
};

// wininet.dll on Windows; not available natively.
InternetApi& SystemInternet();

}  // namespace qv
