#include "platform/markup_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/codepage.h"

// Byte-wise scanning is safe on code page 936: a trail byte is 0x40 or above, so
// none of the ASCII marks this looks for ("<", ">", "&", ";", quotes, whitespace)
// can be the second half of a character.

namespace qv {
namespace {

constexpr std::size_t kLongestEntity = 32;  // "&" to ";": longer is no entity

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool EndsLine(std::string_view name) {
  return IsOneOf(name, {"address", "article", "aside",  "blockquote", "caption", "center",
                        "dd",      "details", "dialog", "dir",        "div",     "dl",
                        "dt",      "fieldset", "figcaption", "figure", "footer", "form",
                        "h1",      "h2",      "h3",     "h4",         "h5",      "h6",
                        "header",  "hr",      "li",     "main",       "menu",    "nav",
                        "ol",      "p",       "pre",    "section",    "summary", "table",
                        "tr",      "ul"});
}

// Elements whose content is no text to show; it runs to their end tag.
bool HidesContent(std::string_view name) {
  return IsOneOf(name, {"script", "style", "title", "template"});
}

struct NamedEntity {
  std::string_view name;
  char32_t code;
};
// Those a page is likely to hold, limited to characters code page 936 has.
constexpr std::array<NamedEntity, 23> kNamedEntities{{
    {"amp", U'&'},      {"lt", U'<'},       {"gt", U'>'},       {"quot", U'"'},
    {"apos", U'\''},    {"nbsp", U' '},     {"ensp", U' '},     {"emsp", U' '},
    {"thinsp", U' '},   {"hellip", 0x2026}, {"mdash", 0x2014},  {"middot", 0xB7},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"times", 0xD7},    {"divide", 0xF7},   {"deg", 0xB0},      {"sect", 0xA7},
    {"plusmn", 0xB1},   {"rarr", 0x2192},   {"larr", 0x2190},
}};

Text FromCodePoint(char32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) return Text(1, static_cast<char>(code));
  std::string utf8;
  if (code < 0x800) {
    utf8 += static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (code >> 12));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (code >> 18));
    utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  utf8 += static_cast<char>(0x80 | (code & 0x3F));
  return Utf8ToAnsi(utf8);
}

std::optional<char32_t> NumericEntity(std::string_view digits) {
  const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int digit;
    if (IsAsciiDigit(c)) {
      digit = c - '0';
    } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
      digit = Lower(c) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Past the last code point it stays out of range, without overflowing.
    value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + static_cast<unsigned>(digit),
                                    0x110000);
  }
  return static_cast<char32_t>(value);
}

// The value of the first attribute of that name (lower case), or none.
std::optional<std::string_view> Attribute(std::string_view attributes, std::string_view wanted) {
  std::size_t i = 0;
  const std::size_t n = attributes.size();
  while (i < n) {
    while (i < n && (IsSpace(attributes[i]) || attributes[i] == '/')) ++i;
    std::size_t nameStart = i;
    while (i < n && !IsSpace(attributes[i]) && attributes[i] != '=' && attributes[i] != '/') ++i;
    std::string_view name = attributes.substr(nameStart, i - nameStart);
    while (i < n && IsSpace(attributes[i])) ++i;
    std::string_view value;
    if (i < n && attributes[i] == '=') {
      ++i;
      while (i < n && IsSpace(attributes[i])) ++i;
      if (i < n && (attributes[i] == '"' || attributes[i] == '\'')) {
        char quote = attributes[i++];
        std::size_t end = attributes.find(quote, i);
        if (end == std::string_view::npos) end = n;
        value = attributes.substr(i, end - i);
        i = end == n ? n : end + 1;
      } else {
        std::size_t valueStart = i;
        while (i < n && !IsSpace(attributes[i])) ++i;
        value = attributes.substr(valueStart, i - valueStart);
      }
    }
    if (!name.empty() && name.size() == wanted.size() && LowerAscii(name) == wanted) return value;
  }
  return std::nullopt;
}

// An address as a browser takes it from an attribute: no whitespace at either end,
// and none of the line breaks and tabs inside.
Text CleanUrl(std::string_view value) {
  Text url;
  for (char c : DecodeEntities(value)) {
    if (c != '\t' && c != '\r' && c != '\n') url += c;
  }
  std::size_t first = url.find_first_not_of(" \f");
  if (first == Text::npos) return {};
  return url.substr(first, url.find_last_not_of(" \f") - first + 1);
}

}  // namespace

Text DecodeEntity(std::string_view entity) {
  if (!entity.empty() && entity[0] == '#') {
    std::optional<char32_t> code = NumericEntity(entity.substr(1));
    return code ? FromCodePoint(*code) : Text{};
  }
  for (const NamedEntity& named : kNamedEntities) {
    if (named.name == entity) return FromCodePoint(named.code);
  }
  return {};
}

Text DecodeEntities(std::string_view text) {
  Text decoded;
  decoded.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) amp = text.size();
    decoded.append(text.substr(i, amp - i));
    if (amp == text.size()) break;
    std::size_t semicolon = text.substr(amp + 1, kLongestEntity).find(';');
    Text value;
    if (semicolon != std::string_view::npos) value = DecodeEntity(text.substr(amp + 1, semicolon));
    if (value.empty()) {
      decoded += '&';
      i = amp + 1;
    } else {
      decoded += value;
      i = amp + 2 + semicolon;
    }
  }
  return decoded;
}

Text MarkupReader::ShownText() const {
  Text shown;
  for (const MarkupRun& run : runs_) shown += run.text;
  return shown;
}

void MarkupReader::Emit(std::string_view text, const Text& href) {
  if (runs_.empty() || runs_.back().href != href) runs_.push_back({{}, href});
  runs_.back().text.append(text);
}

void MarkupReader::EmitWord(std::string_view word) {
  if (pendingSpace_ && lineHasText_) Emit(" ", spaceHref_);
  pendingSpace_ = false;
  Emit(word, href_);
  lineHasText_ = true;
}

void MarkupReader::Whitespace(char c) {
  if (preDepth_ > 0) {
    if (c == '\n') {
      EndLine(true);
    } else if (c != '\r') {
      EmitWord(std::string_view(&c, 1));
    }
    return;
  }
  if (!pendingSpace_) spaceHref_ = href_;
  pendingSpace_ = true;
}

void MarkupReader::EndLine(bool always) {
  pendingSpace_ = false;
  if (!always && !lineHasText_) return;
  Emit("\r\n", href_);
  lineHasText_ = false;
}

void MarkupReader::Tag(std::string_view name, bool closing, std::string_view attributes) {
  if (name == "br") {
    EndLine(true);
  } else if (name == "a") {
    href_.clear();
    if (!closing) {
      if (std::optional<std::string_view> href = Attribute(attributes, "href")) {
        href_ = CleanUrl(*href);
      }
    }
  } else if (name == "td" || name == "th") {
    if (!closing && lineHasText_) {
      if (!pendingSpace_) spaceHref_ = href_;
      pendingSpace_ = true;
    }
  } else if (name == "img") {
    if (std::optional<std::string_view> alt = Attribute(attributes, "alt")) {
      Text shown = DecodeEntities(*alt);
      if (!shown.empty()) EmitWord(shown);
    }
  } else if (EndsLine(name)) {
    EndLine(false);
    if (name == "pre") preDepth_ = closing ? std::max(0, preDepth_ - 1) : preDepth_ + 1;
  } else if (!closing && HidesContent(name)) {
    rawEnd_ = "</" + std::string(name);
  }
}

std::size_t MarkupReader::SkipRawText(std::string_view markup, std::size_t at) {
  for (std::size_t i = markup.find('<', at); i != std::string_view::npos;
       i = markup.find('<', i + 1)) {
    std::string_view candidate = markup.substr(i, rawEnd_.size());
    if (candidate.size() < rawEnd_.size() || LowerAscii(candidate) != rawEnd_) continue;
    std::size_t after = i + rawEnd_.size();
    if (after < markup.size() && !IsSpace(markup[after]) && markup[after] != '/' &&
        markup[after] != '>') {
      continue;
    }
    rawEnd_.clear();
    return i;
  }
  return markup.size();
}

void MarkupReader::Read(std::string_view markup) {
  const std::size_t n = markup.size();
  std::size_t i = 0;
  while (i < n) {
    if (!rawEnd_.empty()) {
      i = SkipRawText(markup, i);
      continue;
    }
    const char c = markup[i];
    if (IsSpace(c)) {
      Whitespace(c);
      ++i;
      continue;
    }
    if (c == '&') {
      std::size_t semicolon = markup.substr(i + 1, kLongestEntity).find(';');
      Text value;
      if (semicolon != std::string_view::npos) {
        value = DecodeEntity(markup.substr(i + 1, semicolon));
      }
      if (value.empty()) {
        EmitWord("&");
        ++i;
      } else {
        EmitWord(value);
        i += semicolon + 2;
      }
      continue;
    }
    if (c != '<') {
      std::size_t end = i;
      while (end < n && markup[end] != '<' && markup[end] != '&' && !IsSpace(markup[end])) ++end;
      EmitWord(markup.substr(i, end - i));
      i = end;
      continue;
    }
    // A tag, a comment or a plain "<".
    const char next = i + 1 < n ? markup[i + 1] : '\0';
    if (markup.substr(i, 4) == "<!--") {
      std::size_t end = markup.find("-->", i + 4);
      i = end == std::string_view::npos ? n : end + 3;
      continue;
    }
    const bool closing = next == '/';
    const std::size_t nameAt = i + (closing ? 2 : 1);
    const bool named = nameAt < n && IsAsciiLetter(markup[nameAt]);
    if (!named && next != '!' && next != '?' && !closing) {
      EmitWord("<");
      ++i;
      continue;
    }
    // From here to the ">" that no quoted attribute value holds.
    std::size_t nameEnd = nameAt;
    if (named) {
      while (nameEnd < n && !IsSpace(markup[nameEnd]) && markup[nameEnd] != '/' &&
             markup[nameEnd] != '>') {
        ++nameEnd;
      }
    }
    std::size_t end = nameEnd;
    char quote = '\0';
    for (; end < n; ++end) {
      const char at = markup[end];
      if (quote != '\0') {
        if (at == quote) quote = '\0';
      } else if (named && (at == '"' || at == '\'')) {
        quote = at;
      } else if (at == '>') {
        break;
      }
    }
    if (end >= n) break;  // open at the end: dropped
    if (named) {
      Tag(LowerAscii(markup.substr(nameAt, nameEnd - nameAt)), closing,
          markup.substr(nameEnd, end - nameEnd));
    }
    i = end + 1;
  }
}

}  // namespace qv
