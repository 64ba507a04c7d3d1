// The resolver's sources as Windows gives them: the command line and the settings
// file under the roaming application data folder.
#include "platform/win32/windows_include.h"

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/handle.h"
#include "platform/win32/wide_text_win.h"
#include "settings/settings.h"

namespace qv {
namespace {

// A settings file is a few lines; anything longer is not one of ours.
constexpr DWORD kMaxSettingsFileBytes = 64 * 1024;

struct LocalMemoryTraits : win::NullIsNone<HLOCAL, ::LocalFree, win::HandleKind::LocalMemory> {};
struct TaskMemoryTraits : win::NullIsNone<void*, ::CoTaskMemFree, win::HandleKind::TaskMemory> {};

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-commandlinetoargvw
// One LocalFree releases the array and its strings; the first is the program.
TextArray Arguments() {
  int count = 0;
  win::UniqueHandle<LocalMemoryTraits> memory(::CommandLineToArgvW(::GetCommandLineW(), &count));
  TextArray arguments;
  if (!memory) return arguments;
  auto* argv = static_cast<LPWSTR*>(memory.Get());
  for (int i = 1; i < count; ++i) arguments.push_back(win::FromUtf16(argv[i]));
  return arguments;
}

// https://learn.microsoft.com/windows/win32/api/shlobj_core/nf-shlobj_core-shgetknownfolderpath
// The path is the caller's to free with CoTaskMemFree, also when the call fails.
std::wstring SettingsFilePath() {
  PWSTR folder = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  win::UniqueHandle<TaskMemoryTraits> owner(folder);
  if (FAILED(result) || folder == nullptr) return {};
  return std::wstring(folder) + L"\\" + win::ToUtf16(kSettingsFolder) + L"\\" +
         win::ToUtf16(kSettingsFileName);
}

std::optional<Bytes> FileBytes(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  win::KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  Bytes bytes(kMaxSettingsFileBytes);
  DWORD read = 0;
  if (!::ReadFile(file.Get(), bytes.data(), kMaxSettingsFileBytes, &read, nullptr)) {
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

}  // namespace

ResolverSources ReadResolverSources() {
  ResolverSources sources;
  sources.commandLine = ResolverArgument(Arguments());
  if (std::optional<Bytes> file = FileBytes(SettingsFilePath())) {
    sources.settingsFile = IniValue(SettingsFileText(*file), kResolverSection, kResolverKey);
  }
  return sources;
}

}  // namespace qv
