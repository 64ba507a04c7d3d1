// An https resolver whose certificate a test CA signed (run_e2e.sh makes both): refused
// with a log line naming the problem while the CA is unknown, served once the CA is in
// the prefix's trusted root store, and refused again for a wrong name or an expiry.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "e2e_support.h"

#include <wincrypt.h>

#include "resolver_log.h"

namespace qv::e2e {
namespace {

// By name: Wine's WinINet matches the host against the certificate's DNS names only, and
// refuses 127.0.0.1 with the wrong-name error although the certificate lists that
// address too.
std::string HttpsBase() { return "https://localhost:" + Env("QV_HTTPS_RESOLVER_PORT"); }

// The test CA in the current user's "Root" store while it lives; the store the
// system's chain engine trusts by default:
// https://learn.microsoft.com/windows/win32/api/wincrypt/nf-wincrypt-certopenstore
// https://learn.microsoft.com/windows/win32/api/wincrypt/nf-wincrypt-certaddencodedcertificatetostore
class TrustedRoot {
 public:
  explicit TrustedRoot(const std::string& derPath) {
    std::ifstream file(derPath, std::ios::binary);
    const std::string der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (store_ == nullptr || der.empty()) return;
    added_ = CertAddEncodedCertificateToStore(
                 store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                 static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &certificate_) !=
                 FALSE &&
             Commit();
  }
  ~TrustedRoot() {
    // The prefix serves the other tests after this one: the CA goes again.
    if (certificate_ != nullptr && CertDeleteCertificateFromStore(certificate_)) Commit();
    if (store_ != nullptr) CertCloseStore(store_, 0);
  }
  TrustedRoot(const TrustedRoot&) = delete;
  TrustedRoot& operator=(const TrustedRoot&) = delete;
  [[nodiscard]] bool Added() const { return added_; }

 private:
  // A system store keeps its changes in memory until told to write them, and the
  // program reads the registry: https://learn.microsoft.com/windows/win32/api/wincrypt/nf-wincrypt-certcontrolstore
  bool Commit() { return CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr) != FALSE; }

  HCERTSTORE store_ = nullptr;
  PCCERT_CONTEXT certificate_ = nullptr;
  bool added_ = false;
};

// Which certificate the https resolver shows from its next connection on; "" for its
// good one.
bool ChooseCertificate(const std::string& name) {
  FILE* file = _wfopen(WindowsPath(Env("QV_HTTPS_CHOICE")).c_str(), L"wb");
  if (file == nullptr) return false;
  fputs(name.c_str(), file);
  return fclose(file) == 0;
}

void TypeLinkAndWaitFor(Program& program, const std::string& share, const std::string& line) {
  auto typing = program.SetLinkText(ShortLink(share) + "#ab12");
  EXPECT_TRUE(program.WaitForLogMessage(line, 30_s))
      << "log: " << ::testing::PrintToString(program.LogMessages());
  EXPECT_TRUE(typing.Wait(10_s));
}

TEST(Tls, RefusedWithALogLineNamingTheFaultServedWhenTrusted) {
  const std::string ca = Env("QV_TEST_CA");
  ASSERT_FALSE(ca.empty()) << "QV_TEST_CA is not set: run through run_e2e.sh";
  ResolverLog served(Env("QV_HTTPS_RESOLVER_LOG"));
  ASSERT_TRUE(served.Available());
  const std::wstring arguments = Wide("--resolver " + HttpsBase());
  {
    Program program;
    ASSERT_EQ(program.Start(Claim::Own, arguments), "");
    TypeLinkAndWaitFor(program, "1Untrusted",
                       Utf8(u8"服务器证书不是受信任的机构颁发的，已停止连接（错误12045）"));
    const auto log = program.LogMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), texts::kRunWaiting), 0)
        << "a refused certificate ends the run at once";
    EXPECT_TRUE(served.Requests().empty()) << "the request went through";
    EndFromTray(program);
  }
  TrustedRoot trusted(ca);
  ASSERT_TRUE(trusted.Added()) << "the test CA could not be added (error " << GetLastError() << ")";
  {
    Program program;
    ASSERT_EQ(program.Start(Claim::Own, arguments), "");
    TypeLinkAndWaitFor(program, "1Trusted", texts::kRunSucceeded);
    ASSERT_TRUE(served.WaitForRequests(1, 10_s));
    EXPECT_EQ(served.Requests().front().share, "1Trusted");
    EXPECT_NE(program.ResultText().find("href=\"" + HttpsBase() + "/files/"), std::string::npos)
        << program.ResultText();
    EndFromTray(program);
  }
  // The CA trusted, the resolver shows a certificate of it that is wrong otherwise.
  struct Fault {
    const char* certificate;  // as run_e2e.sh names it to the resolver
    std::string line;
  };
  const Fault faults[] = {
      {"wrongname", Utf8(u8"服务器证书上的名字与服务器地址不符，已停止连接（错误12038）")},
      {"expired", Utf8(u8"服务器证书已过期或尚未生效，已停止连接（错误12037）")},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.certificate);
    ASSERT_TRUE(ChooseCertificate(fault.certificate));
    ResolverLog after(Env("QV_HTTPS_RESOLVER_LOG"));
    Program program;
    ASSERT_EQ(program.Start(Claim::Own, arguments), "");
    TypeLinkAndWaitFor(program, "1Refused", fault.line);
    EXPECT_TRUE(after.Requests().empty()) << "the request went through";
    EndFromTray(program);
  }
  ChooseCertificate("");
}

}  // namespace
}  // namespace qv::e2e
