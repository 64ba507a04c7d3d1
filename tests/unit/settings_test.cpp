#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resolver/resolver.h"
#include "settings/settings.h"

namespace qv {
namespace {

using Value = std::optional<Text>;

TEST(ResolverBase, ValidAddressesComeBackNormalised) {
  struct Row {
    Text value;
    Text expected;
  };
  const Row rows[] = {
      {"http://127.0.0.1:8744", "http://127.0.0.1:8744"},
      {"https://resolver.example.com", "https://resolver.example.com"},
      {"HTTPS://Resolver.Example.com:8443", "https://Resolver.Example.com:8443"},
      {"http://localhost/", "http://localhost"},  // one "/" after the host is no path
      {"http://a-b.c1:1", "http://a-b.c1:1"},
      {"http://h:65535", "http://h:65535"},
      {"http://h:080", "http://h:080"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(NormalizeResolverBase(row.value), Value(row.expected)) << row.value;
  }
}

TEST(ResolverBase, InvalidAddressesAreRefused) {
  const Text rows[] = {
      "",
      "127.0.0.1:8744",            // no scheme
      "ftp://host",                // another scheme
      "http:/host",                // one slash
      "http://",                   // no host
      "http:///",                  // no host, a slash
      "http://host/path",          // a path
      "http://host//",             // two slashes
      "http://host/?share=1",      // a query
      "http://host#x",             // a fragment
      "http://user@host",          // credentials
      "http://host:0",             // port out of range
      "http://host:65536",
      "http://host:123456",
      "http://host:",              // a colon without a port
      "http://host:8a",
      "http://host:+80",
      "http://host:80:81",
      "http://[::1]:80",           // IPv6 literals are not taken
      "http://.host",              // empty labels
      "http://host.",
      "http://a..b",
      "http://-host",              // hyphens at a label's ends
      "http://host-",
      "http://ho st",
      " http://host",              // blanks are the value's
      "http://host ",
      "http://主机",
      "http://host\\x",
  };
  for (const Text& value : rows) {
    EXPECT_EQ(NormalizeResolverBase(value), std::nullopt) << value;
  }
}

TEST(ResolverArgument, FirstResolverOptionGivesTheValue) {
  struct Row {
    TextArray arguments;
    Value expected;
  };
  const Row rows[] = {
      {{}, std::nullopt},
      {{"--other", "x"}, std::nullopt},
      {{"--resolver", "http://h:1"}, "http://h:1"},
      {{"-x", "--resolver", "http://h:1", "--resolver", "http://h:2"}, "http://h:1"},
      {{"--resolver=http://h:3"}, "http://h:3"},
      {{"--resolver="}, ""},
      {{"--resolver"}, ""},                      // nothing follows
      {{"--resolver", ""}, ""},
      {{"--RESOLVER", "http://h:1"}, std::nullopt},  // options are spelt as given
      {{"--resolvers", "http://h:1"}, std::nullopt},
      {{"x--resolver", "http://h:1"}, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ResolverArgument(row.arguments), row.expected)
        << (row.arguments.empty() ? Text("(none)") : row.arguments.front());
  }
}

TEST(IniValue, KeyOfTheFirstMatchingSection) {
  struct Row {
    const char* what;
    Text ini;
    Value expected;
  };
  const Row rows[] = {
      {"plain", "[Resolver]\r\nBase=http://h:1\r\n", "http://h:1"},
      {"names ignore case, blanks go", "  [ resolver ]\n  base  =  http://h:1  \n", "http://h:1"},
      {"no line end at the end", "[Resolver]\nBase=http://h:1", "http://h:1"},
      {"quotes around the value", "[Resolver]\nBase=\"http://h:1\"\n", "http://h:1"},
      {"empty value", "[Resolver]\nBase=\n", ""},
      {"first key wins", "[Resolver]\nBase=http://a\nBase=http://b\n", "http://a"},
      {"value keeps its own =", "[Resolver]\nBase=a=b\n", "a=b"},
      {"other sections first", "[Other]\nBase=x\n[Resolver]\nBase=http://h\n", "http://h"},
      {"key outside the section", "Base=http://h\n[Resolver]\n", std::nullopt},
      {"key in a later section", "[Resolver]\nOther=1\n[Next]\nBase=http://h\n", std::nullopt},
      {"a second section of the name is not read", "[Resolver]\n[Resolver]\nBase=http://h\n",
       std::nullopt},
      {"comments", "[Resolver]\n;Base=http://a\n# Base=http://b\nBase=http://c\n", "http://c"},
      {"a longer key", "[Resolver]\nBaseUrl=http://a\n", std::nullopt},
      {"no section", "", std::nullopt},
      {"a broken header", "[Resolver\nBase=http://h\n", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IniValue(row.ini, "Resolver", "Base"), row.expected) << row.what;
  }
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Utf16Le(std::u16string_view text, bool marked) {
  Bytes bytes;
  if (marked) bytes = {0xFF, 0xFE};
  for (char16_t unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return bytes;
}

// Literals here are code page 936; u8 and u literals are what the editors save.
TEST(SettingsFileText, EachEncodingANotepadSavesArrivesInCodePage936) {
  const std::u8string_view utf8 = u8"[Resolver]\r\n; 解析服务器\r\nBase=http://h\r\n";
  const Text expected = "[Resolver]\r\n; 解析服务器\r\nBase=http://h\r\n";
  struct Row {
    const char* what;
    Bytes bytes;
  };
  const Row rows[] = {
      {"UTF-8 with its mark", BytesOf("\xEF\xBB\xBF" + Text(utf8.begin(), utf8.end()))},
      {"UTF-8 without it", BytesOf(Text(utf8.begin(), utf8.end()))},
      {"UTF-16 LE with its mark", Utf16Le(u"[Resolver]\r\n; 解析服务器\r\nBase=http://h\r\n", true)},
      {"the ANSI code page", BytesOf(expected)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SettingsFileText(row.bytes), expected) << row.what;
  }
  EXPECT_EQ(SettingsFileText({}), "");
}

TEST(ChooseResolverBase, FirstValidSourceWinsAndEachInvalidOneIsLogged) {
  const Text builtIn = "http://127.0.0.1:8737";
  const Text badArgument = "命令行参数 --resolver 给的服务器地址“ftp://x”无效，已忽略";
  const Text badFile =
      "设置文件 Quorvex.ini 的 [Resolver] Base 给的服务器地址“http://h/path”无效，已忽略";
  struct Row {
    const char* what;
    ResolverSources sources;
    Text base;
    SettingSource source;
    std::vector<Text> log;
  };
  const Row rows[] = {
      {"none", {}, builtIn, SettingSource::kBuiltIn, {}},
      {"command line over the file", {"http://a:1", "http://b:2"}, "http://a:1",
       SettingSource::kCommandLine, {}},
      {"the file", {std::nullopt, "https://b:2/"}, "https://b:2", SettingSource::kSettingsFile, {}},
      {"a bad argument, then the file", {"ftp://x", "http://b:2"}, "http://b:2",
       SettingSource::kSettingsFile, {badArgument}},
      {"both bad", {"ftp://x", "http://h/path"}, builtIn, SettingSource::kBuiltIn,
       {badArgument, badFile}},
      // The user wrote the option: an empty value is a mistake worth a line.
      {"an empty argument", {"", std::nullopt}, builtIn, SettingSource::kBuiltIn,
       {"命令行参数 --resolver 给的服务器地址“”无效，已忽略"}},
      // The sample file ships with the key empty.
      {"an empty file value", {std::nullopt, ""}, builtIn, SettingSource::kBuiltIn, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ResolverChoice choice = ChooseResolverBase(row.sources, builtIn);
    EXPECT_EQ(choice.base, row.base);
    EXPECT_EQ(choice.source, row.source);
    EXPECT_EQ(choice.logLines, row.log);
  }
}

TEST(ResolverUrl, UsesTheBaseSetAtStart) {
  const Text saved = ResolverBase();
  SetResolverBase("https://resolver.example:8443");
  EXPECT_EQ(ResolverUrl("1AbC", "x y"), "https://resolver.example:8443/?share=1AbC&pwd=x%20y");
  SetResolverBase(saved);
  EXPECT_EQ(ResolverUrl("1AbC", "xy"), saved + "/?share=1AbC&pwd=xy");
}

}  // namespace
}  // namespace qv
