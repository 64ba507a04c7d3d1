#include <cstdint>
#include <string>

#include "resolver/resolver.h"

namespace qv {
namespace {

// WinINet's errors for a server certificate it refused:
// https://learn.microsoft.com/windows/win32/wininet/wininet-errors
constexpr std::uint32_t kDateInvalid = 12037;      // ERROR_INTERNET_SEC_CERT_DATE_INVALID
constexpr std::uint32_t kNameInvalid = 12038;      // ERROR_INTERNET_SEC_CERT_CN_INVALID
constexpr std::uint32_t kUnknownIssuer = 12045;    // ERROR_INTERNET_INVALID_CA
constexpr std::uint32_t kSeveralErrors = 12055;    // ERROR_INTERNET_SEC_CERT_ERRORS
constexpr std::uint32_t kNoRevocation = 12056;     // ERROR_INTERNET_SEC_CERT_NO_REV
constexpr std::uint32_t kRevocationFailed = 12057; // ERROR_INTERNET_SEC_CERT_REV_FAILED
constexpr std::uint32_t kInvalid = 12169;          // ERROR_INTERNET_SEC_INVALID_CERT
constexpr std::uint32_t kRevoked = 12170;          // ERROR_INTERNET_SEC_CERT_REVOKED
constexpr std::uint32_t kWeakSignature = 12180;    // ERROR_INTERNET_SEC_CERT_WEAK_SIGNATURE

const char* CertificateProblem(std::uint32_t error) {
  switch (error) {
    case kUnknownIssuer: return "服务器证书不是受信任的机构颁发的";
    case kNameInvalid: return "服务器证书上的名字与服务器地址不符";
    case kDateInvalid: return "服务器证书已过期或尚未生效";
    case kWeakSignature: return "服务器证书的签名太弱";
    case kInvalid: return "服务器证书无效";
    case kRevoked: return "服务器证书已被吊销";
    case kNoRevocation:
    case kRevocationFailed: return "无法确认服务器证书是否已被吊销";
    case kSeveralErrors: return "服务器证书有多处问题";
    default: return nullptr;
  }
}

}  // namespace

bool IsCertificateError(std::uint32_t error) { return CertificateProblem(error) != nullptr; }

Text FailureText(std::uint32_t error) {
  const Text code = "（错误" + std::to_string(error) + "）";
  if (const char* problem = CertificateProblem(error)) {
    return Text(problem) + "，已停止连接" + code;
  }
  if (error == 0) return "服务器连接失败";
  return "服务器连接失败" + code;
}

}  // namespace qv
