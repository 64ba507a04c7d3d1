#include "settings/settings.h"

#include <algorithm>
#include <cstdint>

#include "platform/codepage.h"

namespace qv {
namespace {

constexpr std::size_t kMaxHostLength = 253;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ToLower(a) == ToLower(b);
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Labels of letters, digits and inner hyphens, joined by single dots.
bool IsHost(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    const std::string_view label =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    if (!std::all_of(label.begin(), label.end(),
                     [](char c) { return IsLetterOrDigit(c) || c == '-'; })) {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool IsPort(std::string_view port) {
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) {
    return false;
  }
  int value = 0;
  for (char c : port) value = value * 10 + (c - '0');
  return value >= 1 && value <= 65535;
}

void AppendUtf8(Text& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 LE without its mark; a lone surrogate becomes U+FFFD.
Text Utf16ToUtf8(const unsigned char* bytes, std::size_t length) {
  Text out;
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    std::uint32_t unit = bytes[i] | (bytes[i + 1] << 8);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < length) {
      const std::uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

Text InvalidLine(SettingSource source, std::string_view value) {
  const Text where = source == SettingSource::kCommandLine
                         ? Text("命令行参数 ") + kResolverOption
                         : Text("设置文件 ") + kSettingsFileName + " 的 [" + kResolverSection +
                               "] " + kResolverKey;
  return where + " 给的服务器地址“" + Text(value) + "”无效，已忽略";
}

}  // namespace

std::optional<Text> NormalizeResolverBase(std::string_view value) {
  Text scheme;
  for (const char* candidate : {"http://", "https://"}) {
    if (EqualIgnoringCase(value.substr(0, std::string_view(candidate).size()), candidate)) {
      scheme = candidate;
    }
  }
  if (scheme.empty()) return std::nullopt;
  std::string_view authority = value.substr(scheme.size());
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (!IsHost(host)) return std::nullopt;
  if (colon != std::string_view::npos && !IsPort(authority.substr(colon + 1))) return std::nullopt;
  return scheme + Text(authority);
}

std::optional<Text> ResolverArgument(const TextArray& arguments) {
  const std::string_view option = kResolverOption;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == option) return i + 1 < arguments.size() ? arguments[i + 1] : Text();
    if (argument.substr(0, option.size() + 1) == Text(option) + "=") {
      return Text(argument.substr(option.size() + 1));
    }
  }
  return std::nullopt;
}

std::optional<Text> IniValue(std::string_view ini, std::string_view section, std::string_view key) {
  bool inSection = false;
  bool sectionSeen = false;
  while (!ini.empty()) {
    const std::size_t end = ini.find_first_of("\r\n");
    const std::string_view line = Trimmed(ini.substr(0, end));
    ini = end == std::string_view::npos ? std::string_view() : ini.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      if (inSection) return std::nullopt;  // only the first such section counts
      inSection = !sectionSeen && EqualIgnoringCase(Trimmed(line.substr(1, close - 1)), section);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (EqualIgnoringCase(Trimmed(line.substr(0, equals)), key)) {
      std::string_view value = Trimmed(line.substr(equals + 1));
      // Quotes around a value are the file's, not the value's, as Windows reads them.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return Text(value);
    }
  }
  return std::nullopt;
}

Text SettingsFileText(const Bytes& bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return Utf8ToAnsi(Utf16ToUtf8(bytes.data() + 2, bytes.size() - 2));
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool marked = text.substr(0, 3) == "\xEF\xBB\xBF";
  if (marked) text.remove_prefix(3);
  // Notepad saves UTF-8 without the mark nowadays; older editors the ANSI page.
  if (marked || IsUtf8(text)) return Utf8ToAnsi(text);
  return Text(text);
}

ResolverChoice ChooseResolverBase(const ResolverSources& sources, std::string_view builtIn) {
  ResolverChoice choice;
  const auto consider = [&](const std::optional<Text>& value, SettingSource source) {
    if (!value) return false;
    if (source == SettingSource::kSettingsFile && value->empty()) return false;
    if (std::optional<Text> base = NormalizeResolverBase(*value)) {
      choice.base = *base;
      choice.source = source;
      return true;
    }
    choice.logLines.push_back(InvalidLine(source, *value));
    return false;
  };
  if (consider(sources.commandLine, SettingSource::kCommandLine)) return choice;
  if (consider(sources.settingsFile, SettingSource::kSettingsFile)) return choice;
  choice.base = Text(builtIn);
  choice.source = SettingSource::kBuiltIn;
  return choice;
}

}  // namespace qv
