// Where the resolver is: the command line, then the settings file, then the address
// the program was built with. The first source that gives a valid address wins.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace qv {

// The settings file, under the user's roaming application data folder.
inline constexpr char kSettingsFolder[] = "Quorvex";
inline constexpr char kSettingsFileName[] = "Quorvex.ini";
inline constexpr char kResolverSection[] = "Resolver";
inline constexpr char kResolverKey[] = "Base";
inline constexpr char kResolverOption[] = "--resolver";

enum class SettingSource { kCommandLine, kSettingsFile, kBuiltIn };

// The values each source gives; nullopt where it gives none.
struct ResolverSources {
  std::optional<Text> commandLine;
  std::optional<Text> settingsFile;
};

struct ResolverChoice {
  Text base;
  SettingSource source = SettingSource::kBuiltIn;
  // One line for each invalid value passed over, for the log.
  std::vector<Text> logLines;
};

// A resolver address: "http://" or "https://" (any case), a host name or IPv4
// address, an optional port 1-65535 and at most one "/" after it. The scheme comes
// back in lower case and the "/" dropped; nullopt when the value is none of that.
//   NormalizeResolverBase("HTTPS://Example.com:8443/") == "https://Example.com:8443"
//   NormalizeResolverBase("http://host/path") == nullopt
[[nodiscard]] std::optional<Text> NormalizeResolverBase(std::string_view value);

// The value of the first "--resolver VALUE" or "--resolver=VALUE" among the
// arguments (the program's name not among them); "" when "--resolver" ends the
// line; nullopt when there is none.
[[nodiscard]] std::optional<Text> ResolverArgument(const TextArray& arguments);

// The value of the first `key` in the first [section] of an ini text; names ignore
// case, blanks around names and values and quotes around a value are dropped, lines
// starting with ";" or "#" are comments. nullopt when absent.
//   IniValue("[Resolver]\r\nBase = http://h\r\n", "resolver", "BASE") == "http://h"
[[nodiscard]] std::optional<Text> IniValue(std::string_view ini, std::string_view section,
                                           std::string_view key);

// A settings file's bytes in the program's code page: UTF-16 LE with its mark and
// UTF-8 (with or without its mark) are converted; anything else is taken as it is.
[[nodiscard]] Text SettingsFileText(const Bytes& bytes);

// The address to use. An empty value in the settings file counts as none; any other
// invalid value is passed over with a log line naming it and its source.
[[nodiscard]] ResolverChoice ChooseResolverBase(const ResolverSources& sources,
                                                std::string_view builtIn);

// The sources as the system gives them: the process's command line and the file
// %APPDATA%\Quorvex\Quorvex.ini. Windows only.
[[nodiscard]] ResolverSources ReadResolverSources();

}  // namespace qv
