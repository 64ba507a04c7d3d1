// Where the program looks for its resolver: --resolver, then the settings file under
// %APPDATA%, then the address it was built with. The local resolver answers on
// 127.0.0.1; an address of "localhost" reaches the same resolver, and the Host header
// it records tells which source the program took.
#include <cstdio>

#include "e2e_support.h"

#include <shlobj.h>

#include "resolver_log.h"

namespace qv::e2e {
namespace {

std::string Port() { return Env("QV_RESOLVER_PORT"); }
std::string ByName() { return "http://localhost:" + Port(); }
std::string HostByName() { return "localhost:" + Port(); }
std::string HostBuiltIn() { return "127.0.0.1:" + Port(); }

std::wstring SettingsFolder() {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
    path = std::wstring(folder) + L"\\Quorvex";
  }
  CoTaskMemFree(folder);
  return path;
}

// The settings file while the test runs; the prefix is as before afterwards.
class SettingsFile {
 public:
  explicit SettingsFile(const std::string& bytes) : folder_(SettingsFolder()) {
    CreateDirectoryW(folder_.c_str(), nullptr);
    if (FILE* file = _wfopen((folder_ + L"\\Quorvex.ini").c_str(), L"wb")) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
  }
  ~SettingsFile() {
    DeleteFileW((folder_ + L"\\Quorvex.ini").c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

 private:
  std::wstring folder_;
};

std::string InvalidArgumentLine(const std::string& value) {
  return Utf8(u8"命令行参数 --resolver 给的服务器地址“") + value + Utf8(u8"”无效，已忽略");
}
std::string InvalidFileLine(const std::string& value) {
  return Utf8(u8"设置文件 Quorvex.ini 的 [Resolver] Base 给的服务器地址“") + value +
         Utf8(u8"”无效，已忽略");
}

struct Case {
  const char* what;
  std::string arguments;
  std::optional<std::string> file;  // the settings file's bytes
  std::string expectedHost;
  std::vector<std::string> expectedLog;  // before the run's lines
};

// One program per case: started with the case's sources, a link typed, and the Host
// of the request that reached the resolver.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.what);
  std::unique_ptr<SettingsFile> file;
  if (c.file) file = std::make_unique<SettingsFile>(*c.file);
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  Program program;
  ASSERT_EQ(program.Start(Claim::Own, Wide(c.arguments)), "");
  EXPECT_EQ(program.LogMessages(), c.expectedLog);
  auto typing = program.SetLinkText(ShortLink("1Source") + "#ab12");
  ASSERT_TRUE(resolver.WaitForRequests(1, 30_s)) << "no request reached the resolver";
  const auto requests = resolver.Requests();
  EXPECT_EQ(requests.front().Header("Host"), c.expectedHost);
  EXPECT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
  EXPECT_TRUE(typing.Wait(10_s));
  EndFromTray(program);
}

const std::string kUtf8Mark = "\xEF\xBB\xBF";

TEST(ResolverSettings, CommandLineThenSettingsFileThenBuiltIn) {
  const Case cases[] = {
      {"built in", "", std::nullopt, HostBuiltIn(), {}},
      {"--resolver", "--resolver " + ByName(), std::nullopt, HostByName(), {}},
      {"the settings file, as Notepad saves it", "",
       kUtf8Mark + Utf8(u8"; 解析服务器\r\n[Resolver]\r\nBase=") + ByName() + "/\r\n",
       HostByName(), {}},
      {"--resolver over the file", "--resolver=" + ByName(),
       "[Resolver]\r\nBase=http://127.0.0.2:1\r\n", HostByName(), {}},
      // The sample file of the package: the key left empty.
      {"an empty key", "", "[Resolver]\r\nBase=\r\n", HostBuiltIn(), {}},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(ResolverSettings, AnInvalidValueIsLoggedAndTheNextSourceUsed) {
  const Case cases[] = {
      {"a path on the command line: the file's", "--resolver " + ByName() + "/x",
       "[Resolver]\r\nBase=" + ByName() + "\r\n", HostByName(),
       {InvalidArgumentLine(ByName() + "/x")}},
      {"both invalid: built in", "--resolver ftp://127.0.0.1",
       "[Resolver]\r\nBase=127.0.0.1:" + Port() + "\r\n", HostBuiltIn(),
       {InvalidArgumentLine("ftp://127.0.0.1"), InvalidFileLine("127.0.0.1:" + Port())}},
      {"--resolver with nothing after it", "--resolver", std::nullopt, HostBuiltIn(),
       {InvalidArgumentLine("")}},
  };
  for (const Case& c : cases) RunCase(c);
}

// The first copy keeps its resolver; the second, with another one, only hands over.
TEST(ResolverSettings, ASecondStartWithResolverHandsOverAndExits) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  Program program;
  ASSERT_EQ(program.Start(Claim::Shared), "");
  PostMessageW(program.Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(program.WaitVisible(false, 10_s));

  PROCESS_INFORMATION second = LaunchProgram(Claim::Shared, {}, Wide("--resolver " + ByName()));
  ASSERT_NE(second.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(second.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(second.hProcess, &code);
  CloseHandle(second.hProcess);
  CloseHandle(second.hThread);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(program.WaitVisible(true, 10_s)) << "the first copy was not brought forward";

  auto typing = program.SetLinkText(ShortLink("1KeptResolver") + "#ab12");
  ASSERT_TRUE(resolver.WaitForRequests(1, 30_s))
      << "log: " << ::testing::PrintToString(program.LogMessages());
  EXPECT_EQ(resolver.Requests().front().Header("Host"), HostBuiltIn());
  EXPECT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
  EXPECT_TRUE(typing.Wait(10_s));
  EndFromTray(program);
}

}  // namespace
}  // namespace qv::e2e
