#include "links/links.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "log/log.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/runtime.h"

namespace qv {
namespace {

using Sv = std::string_view;

constexpr int kInputThreshold = 22;  // a t this long or shorter is still being typed
constexpr std::size_t kCodeLength = 4;
constexpr Sv kHostTail = ".baidu.com";
constexpr std::array<Sv, 2> kHostHeads = {"pan", "yun"};
constexpr std::size_t kHostLength = 13;  // "pan.baidu.com"

unsigned char At(Sv s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
constexpr bool IsAlpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAlnum(unsigned char c) { return IsAlpha(c) || IsDigit(c); }
constexpr bool IsIdByte(unsigned char c) { return IsAlnum(c) || c == '-' || c == '_'; }
char Lower(char c) { return IsAlpha(static_cast<unsigned char>(c)) ? static_cast<char>(c | 0x20) : c; }

bool EqualsNoCase(Sv a, Sv b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}
bool HasNoCase(Sv s, std::size_t at, Sv word) {
  return at <= s.size() && s.size() - at >= word.size() && EqualsNoCase(s.substr(at, word.size()), word);
}
bool Has(Sv s, std::size_t at, Sv word) { return at <= s.size() && s.substr(at).starts_with(word); }

// A code page 936 lead byte starts a two-byte character.
std::size_t NextChar(Sv s, std::size_t i) { return At(s, i) >= 0x81 && i + 1 < s.size() ? i + 2 : i + 1; }

// True when s[i] is the second byte of a double-byte character. Bytes 0x81 and up
// right before it pair up from the last byte below 0x81, which ends a character.
bool IsTrailByte(Sv s, std::size_t i) {
  std::size_t run = 0;
  while (run < i && At(s, i - 1 - run) >= 0x81) ++run;
  return run % 2 == 1;
}

// ---- decoding ---------------------------------------------------------------

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsUtf8(Sv bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = At(bytes, i);
    std::size_t extra = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else if (c >= 0x80) {
      return false;
    }
    if (bytes.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((At(bytes, i + k) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Percent escapes of a link inside a redirect address are UTF-8, those of older pages
// 936 like the rest of the text: a run of escaped high bytes is converted when it is
// UTF-8 and kept as it is otherwise (a lone lead byte, whose trail is an ASCII byte,
// is never UTF-8). "%00" is a byte that no text holds: it reads as a space, so it
// ends what it stands in instead of joining the bytes around it.
void AppendEscaped(Sv bytes, Text& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = i;
    while (j < bytes.size() && At(bytes, j) >= 0x80) ++j;
    if (j > i) {
      const Sv high = bytes.substr(i, j - i);
      out += IsUtf8(high) ? Utf8ToAnsi(high) : Text(high);
      i = j;
    } else {
      out += bytes[i] == '\0' ? ' ' : bytes[i];
      ++i;
    }
  }
}

struct Entity {
  Sv name;
  char byte;
};
constexpr Entity kEntities[] = {
    {"&amp;", '&'}, {"&#38;", '&'}, {"&#x26;", '&'}, {"&quot;", '"'},
    {"&lt;", '<'},  {"&gt;", '>'},  {"&nbsp;", ' '}, {"&#160;", ' '},
};

// Percent escapes and the few HTML entities that stand in share links and their
// labels, decoded in one pass.
Text Decode(Sv given) {
  Text out;
  out.reserve(given.size());
  Text escaped;
  std::size_t i = 0;
  const std::size_t n = given.size();
  while (i < n) {
    const char c = given[i];
    if (c == '%' && i + 2 < n && HexValue(given[i + 1]) >= 0 && HexValue(given[i + 2]) >= 0) {
      escaped.clear();
      while (i + 2 < n && given[i] == '%' && HexValue(given[i + 1]) >= 0 && HexValue(given[i + 2]) >= 0) {
        escaped += static_cast<char>(HexValue(given[i + 1]) * 16 + HexValue(given[i + 2]));
        i += 3;
      }
      AppendEscaped(escaped, out);
      continue;
    }
    if (c == '&') {
      bool replaced = false;
      for (const Entity& entity : kEntities) {
        if (HasNoCase(given, i, entity.name)) {
          out += entity.byte;
          i += entity.name.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    // Neither '%' nor '&' can be the second byte of a character (those are 0x40 and
    // up), so the bytes up to the next one are copied as they stand.
    std::size_t next = i + 1;
    while (next < n && given[next] != '%' && given[next] != '&') ++next;
    out.append(given.substr(i, next - i));
    i = next;
  }
  return out;
}

// ---- letters, white space and markup --------------------------------------------

// One letter or digit, ASCII or full-width (936: A3 B0-B9, C1-DA, E1-FA), as ASCII;
// 0 when there is none at i. width gets its byte count.
char CodeCharAt(Sv s, std::size_t i, std::size_t& width) {
  if (i >= s.size()) return 0;
  const unsigned char c = At(s, i);
  if (IsAlnum(c)) {
    width = 1;
    return static_cast<char>(c);
  }
  if (c == 0xA3 && i + 1 < s.size()) {
    const unsigned char t = At(s, i + 1);
    if ((t >= 0xB0 && t <= 0xB9) || (t >= 0xC1 && t <= 0xDA) || (t >= 0xE1 && t <= 0xFA)) {
      width = 2;
      return static_cast<char>(t - 0x80);
    }
  }
  return 0;
}

// The letters and digits from i on, folded, and where they end.
Text CodeRun(Sv s, std::size_t i, std::size_t& end) {
  Text run;
  std::size_t width = 0;
  for (char c; (c = CodeCharAt(s, i, width)) != 0; i += width) run += c;
  end = i;
  return run;
}

constexpr Sv kIdeographicSpace = "　";
constexpr Sv kWideColon = "：";

// White space: spaces, tabs, line breaks and the ideographic space.
std::size_t SkipSpace(Sv s, std::size_t i, std::size_t limit) {
  while (i < limit) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
      ++i;
    } else if (Has(s, i, kIdeographicSpace) && i + 2 <= limit) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// "<" starts an HTML tag that wraps a code: one of the tags of text and its style,
// opening or closing, followed by ">", white space or "/". Anything else after "<"
// ("<k3m9>", written as "&lt;k3m9&gt;") is a bracket around the code.
bool IsFormattingTag(Sv s, std::size_t i) {
  static constexpr Sv kTags[] = {"a",    "b",   "i",   "u",   "s",      "em",    "strong", "code",
                                 "span", "font", "p",  "br",  "div",    "kbd",   "mark",   "del",
                                 "ins",  "sup", "sub", "tt",  "pre",    "small", "big",    "strike",
                                 "li",   "td",  "th",  "tr",  "label",  "q",     "cite",   "var",
                                 "samp", "h1",  "h2",  "h3",  "h4",     "h5",    "h6",     "hr"};
  std::size_t k = i + 1;
  if (Has(s, k, "/")) ++k;
  std::size_t end = k;
  while (end < s.size() && IsAlnum(At(s, end))) ++end;
  if (end == k || end - k > 6) return false;
  if (end < s.size() && s[end] != '>' && s[end] != '/' && s[end] != ' ' && s[end] != '\t') return false;
  const Sv name = s.substr(k, end - k);
  for (Sv tag : kTags) {
    if (EqualsNoCase(name, tag)) return true;
  }
  return false;
}

// White space and the markup that wraps a code: "**", backticks, quotes, brackets,
// and short HTML tags of text.
std::size_t SkipSpaceAndMarkup(Sv s, std::size_t i, std::size_t limit) {
  static constexpr Sv kWideOpeners[] = {"【", "「", "『", "（", "“", "‘", "〔", "［"};
  for (;;) {
    i = SkipSpace(s, i, limit);
    if (i >= limit) return i;
    const char c = s[i];
    if (c != 0 && std::strchr("*`[(\"'_~", c) != nullptr) {
      ++i;
      continue;
    }
    if (c == '<') {
      if (!IsFormattingTag(s, i)) {
        ++i;
        continue;
      }
      // Only a short tag: the look for its end must not run through the text.
      constexpr std::size_t kLongestTag = 32;
      const std::size_t close = s.substr(i, std::min(kLongestTag + 1, limit - i)).find('>');
      if (close == Sv::npos) return i;
      i += close + 1;
      continue;
    }
    bool opener = false;
    for (Sv wide : kWideOpeners) {
      if (Has(s, i, wide) && i + wide.size() <= limit) {
        i += wide.size();
        opener = true;
        break;
      }
    }
    if (!opener) return i;
  }
}

// ---- labels -------------------------------------------------------------------------

struct Label {
  Sv text;
  bool ascii;      // any case, and no ASCII letter may touch it
  bool shareTerm;  // the share services' own word for the code, never an archive's
};
// Longer labels first where one begins another.
constexpr Label kLabels[] = {
    {"提取密码", false, true},       {"提取码", false, true}, {"提取碼", false, true},
    {"提取", false, true},           {"访问码", false, true}, {"密码", false, false},
    {"密碼", false, false},          {"extraction code", true, true},
    {"password", true, false},       {"code", true, false},   {"pwd", true, false},
};
// Words right before a label that make it another thing's password.
constexpr Sv kForeignPrefixes[] = {"解压", "压缩", "压缩包", "群", "无", "无需", "解壓", "壓縮"};
// Archive words that make a password label after them the archive's ("rar密码",
// "7z password"). A share term after them ("资料.zip 提取码") stays the share's.
constexpr Sv kArchiveWords[] = {"zip", "rar", "7z", "archive"};

// The text before a label without the spaces, tabs and ideographic spaces that end it.
Sv BeforeLabel(Sv s, std::size_t labelAt) {
  Sv before = s.substr(0, labelAt);
  for (;;) {
    if (!before.empty() && (before.back() == ' ' || before.back() == '\t')) {
      before.remove_suffix(1);
    } else if (before.ends_with(kIdeographicSpace)) {
      before.remove_suffix(kIdeographicSpace.size());
    } else {
      return before;
    }
  }
}

// The label stands at a character's start, so what ends right before it ends a
// character; the prefixes are compared as bytes, in constant time (no walk back over
// the text to find where its characters start).
bool IsForeign(Sv s, std::size_t labelAt, const Label& label) {
  const Sv before = BeforeLabel(s, labelAt);
  for (Sv prefix : kForeignPrefixes) {
    if (before.ends_with(prefix)) return true;
  }
  if (label.shareTerm) return false;
  for (Sv word : kArchiveWords) {
    if (before.size() < word.size() || !EqualsNoCase(before.substr(before.size() - word.size()), word)) continue;
    // Not the end of a longer word; a letter that may be the second byte of a
    // character ("盤" ends in "P") does not lengthen it.
    const std::size_t at = before.size() - word.size();
    if (at == 0 || !IsAlpha(At(before, at - 1)) || (at >= 2 && At(before, at - 2) >= 0x81)) return true;
  }
  return false;
}

// Bytes a label can start with (both cases for the ASCII ones): most positions of
// a long text are passed over on one look-up.
constexpr std::array<bool, 256> kLabelStarts = [] {
  std::array<bool, 256> starts{};
  for (const Label& label : kLabels) {
    const auto first = static_cast<unsigned char>(label.text[0]);
    starts[first] = true;
    if (label.ascii) starts[first & ~0x20u] = true;
  }
  return starts;
}();

// The end of a Chinese label at i whose characters may stand apart by spaces, as a
// typed "密 码" does; 0 when it is not there.
std::size_t SpacedLabelEnd(Sv s, std::size_t i, Sv label) {
  for (std::size_t k = 0; k < label.size(); k += 2) {
    if (k > 0) {
      while (i < s.size() && s[i] == ' ') ++i;
    }
    if (!Has(s, i, label.substr(k, 2))) return 0;
    i += 2;
  }
  return i;
}

// The label at i and the byte after it, or 0. i starts a character; afterLetter:
// the character before it is an ASCII letter.
std::size_t LabelAt(Sv s, std::size_t i, bool afterLetter, const Label*& found) {
  if (i >= s.size() || !kLabelStarts[At(s, i)]) return 0;
  for (const Label& label : kLabels) {
    const std::size_t end = label.ascii ? (HasNoCase(s, i, label.text) ? i + label.text.size() : 0)
                                        : SpacedLabelEnd(s, i, label.text);
    if (end == 0) continue;
    if (label.ascii) {
      if (afterLetter) continue;
      if (end < s.size() && IsAlnum(At(s, end))) continue;
    }
    found = &label;
    return end;
  }
  return 0;
}

// ---- share links ----------------------------------------------------------------

// Start of the first "pan.baidu.com" or "yun.baidu.com" (any case) at or after from,
// boundaries unchecked; npos when none.
std::size_t FindHostCandidate(Sv s, std::size_t from) {
  // Anchored on the dot: memchr skips everything else at full speed.
  for (std::size_t dot = from + 3; dot < s.size();) {
    const void* found = std::memchr(s.data() + dot, '.', s.size() - dot);
    if (found == nullptr) return Sv::npos;
    dot = static_cast<std::size_t>(static_cast<const char*>(found) - s.data());
    if (dot >= from + 3 && HasNoCase(s, dot, kHostTail)) {
      const Sv head = s.substr(dot - 3, 3);
      if (EqualsNoCase(head, kHostHeads[0]) || EqualsNoCase(head, kHostHeads[1])) return dot - 3;
    }
    ++dot;
  }
  return Sv::npos;
}

enum class Form { kNone, kShort, kInit };

struct Occurrence {
  std::size_t start = 0;    // the scheme's first byte, or the host's
  std::size_t idStart = 0;  // 0 when no link form follows the host
  Form form = Form::kNone;
  Text id;                   // the pieces of a wrapped identifier joined
  std::size_t queryEnd = 0;  // the byte after the identifier and its query
};

// The host at h stands as a host of its own: nothing of a longer name, an address
// or a user name touches it, and a scheme before it is http or https.
bool StandsAsHost(Sv s, std::size_t h, std::size_t& start) {
  const std::size_t end = h + kHostLength;
  if (end < s.size()) {
    const unsigned char after = At(s, end);
    if (IsIdByte(after) || after == '@') return false;
    if (after == '.' && end + 1 < s.size() && IsAlnum(At(s, end + 1))) return false;
  }
  start = h;
  if (h == 0) return true;
  const unsigned char before = At(s, h - 1);
  if (!IsTrailByte(s, h - 1) && (IsIdByte(before) || before == '.' || before == '@')) return false;
  if (before == '/' && h >= 2 && s[h - 2] == '/') {
    start = h - 2;
    if (h >= 3 && s[h - 3] == ':') {
      std::size_t scheme = h - 3;
      while (scheme > 0 && IsAlpha(At(s, scheme - 1)) && !IsTrailByte(s, scheme - 1)) --scheme;
      const Sv name = s.substr(scheme, h - 3 - scheme);
      if (!EqualsNoCase(name, "http") && !EqualsNoCase(name, "https")) return false;
      start = scheme;
    }
  }
  return true;
}

// Bytes of an address: identifier bytes and the punctuation of paths and queries.
constexpr std::array<bool, 256> kAddressBytes = [] {
  std::array<bool, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = IsIdByte(static_cast<unsigned char>(c));
  for (char c : Sv(".~/?&=%+:;,@!$")) bytes[static_cast<unsigned char>(c)] = true;
  return bytes;
}();

bool IsQueryByte(unsigned char c) { return kAddressBytes[c]; }

// A line break that a chat program put into a line too long for its window: spaces
// and tabs, one "\r\n" or "\n", spaces and tabs. The byte after it, or 0 when none.
std::size_t AfterWrap(Sv s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (Has(s, i, "\r\n")) {
    i += 2;
  } else if (Has(s, i, "\n")) {
    i += 1;
  } else {
    return 0;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// What may follow the whole of a wrapped identifier: the end, white space, any
// character outside ASCII (a label, a sentence, a full-width bracket) or ASCII
// punctuation that closes or follows a link. Not ":", "/", "=", "%" or "@", which
// go on into another word or address.
bool EndsLink(Sv s, std::size_t i) {
  if (i >= s.size()) return true;
  const unsigned char c = At(s, i);
  return c >= 0x80 || std::strchr(" \t\r\n\v\f)]}><\"'`#?&.,;!*", c) != nullptr;
}

std::size_t IdentifierEnd(Sv s, std::size_t i) {
  while (i < s.size() && IsIdByte(At(s, i))) ++i;
  return i;
}

// The identifier that starts at idStart, its wrapped pieces joined, and the byte
// after it. A piece joins when the identifier stops at a wrap and the next line
// starts with identifier bytes that are no label; the pieces together must make a
// ShareId of kCurrentShareIdLength bytes, the first piece alone fewer, and the last
// one must be followed by what ends a link. Otherwise the first piece stands alone:
// "https://pan.baidu.com/s/1AbCdEfG" with "k3m9" on the next line is a link and its
// code, and a link of today's length is never joined to the word after it.
std::size_t ReadIdentifier(Sv s, std::size_t idStart, Form form, Text& id) {
  const std::size_t end = IdentifierEnd(s, idStart);
  id.assign(s.substr(idStart, end - idStart));
  const std::size_t wanted = static_cast<std::size_t>(kCurrentShareIdLength) - (form == Form::kInit ? 1 : 0);
  if (id.empty() || id.size() >= wanted) return end;
  Text joined = id;
  std::size_t at = end;
  // Each round adds a piece of one byte or more: at most wanted rounds.
  while (joined.size() < wanted) {
    const std::size_t piece = AfterWrap(s, at);
    const Label* label = nullptr;
    if (piece == 0 || LabelAt(s, piece, false, label) != 0) return end;
    const std::size_t room = wanted - joined.size();
    std::size_t stop = piece;
    while (stop < s.size() && stop - piece <= room && IsIdByte(At(s, stop))) ++stop;
    if (stop == piece || stop - piece > room) return end;
    joined.append(s.substr(piece, stop - piece));
    at = stop;
  }
  if (!EndsLink(s, at)) return end;
  id = std::move(joined);
  return at;
}

std::vector<Occurrence> FindOccurrences(Sv s) {
  std::vector<Occurrence> found;
  for (std::size_t h = FindHostCandidate(s, 0); h != Sv::npos; h = FindHostCandidate(s, h + 1)) {
    Occurrence occurrence;
    if (!StandsAsHost(s, h, occurrence.start)) continue;
    const std::size_t path = h + kHostLength;
    if (Has(s, path, "/s/")) {
      occurrence.form = Form::kShort;
      occurrence.idStart = path + 3;
    } else if (Has(s, path, "/share/init?surl=") || Has(s, path, "/wap/init?surl=")) {
      occurrence.form = Form::kInit;
      occurrence.idStart = s.find('=', path) + 1;
    }
    std::size_t end = path;
    if (occurrence.form != Form::kNone) {
      end = ReadIdentifier(s, occurrence.idStart, occurrence.form, occurrence.id);
      if (end < s.size() && (s[end] == '?' || s[end] == '&')) {
        while (end < s.size() && IsQueryByte(At(s, end))) ++end;
      }
    }
    occurrence.queryEnd = end;
    found.push_back(std::move(occurrence));
  }
  return found;
}

bool IsValid(const Occurrence& o) {
  return o.form != Form::kNone && o.id.size() >= static_cast<std::size_t>(kShortestShareId) &&
         o.id.size() <= static_cast<std::size_t>(kLongestShareId);
}

// ---- links of other services ---------------------------------------------------------

// The links of other services, found one after another as the reading asks for
// them: "scheme://" (a scheme of ASCII letters, digits, "+", "-" or ".", from a
// letter), "www." at the start of a word, or a host name and a path without a scheme
// ("pan.quark.cn/s/...": names of letters, digits and "-" joined by dots, the last of
// two or more letters, at the start of a word, and "/" right after). An address
// that runs over a share host (a redirect, or the share link's own scheme) is the
// share link, not another; one inside a share link's address is part of it.
//
// The reading asks about stretches that follow one another: before the first share
// link, then from each share link's end to the next share link. Each question
// searches its stretch alone, so every byte is looked at a bounded number of times
// and the stretches between links that nobody asks about are not read at all.
class OtherLinks {
 public:
  OtherLinks(Sv s, const std::vector<Occurrence>& shares) : s_(s), shares_(shares) {}

  // The start of the first other link in [from, until); until when there is none.
  // until is the end of the text, the start of a share link or of another link: an
  // address that starts before it and whose mark stands after it runs over that
  // link, so it is none or that link.
  std::size_t FirstIn(std::size_t from, std::size_t until) {
    // A question that starts further back than an earlier one starts inside a share
    // link's address (a share link in another's query), where no other link counts:
    // the questions go forward only, and so does every walk below.
    from = std::max(from, asked_);
    asked_ = from;
    for (;;) {
      // Each kind is searched only up to the first link of the kinds before it.
      std::size_t first = until;
      for (Kind kind : {Kind::kScheme, Kind::kWww, Kind::kPath}) {
        Refill(kind, from, first);
        first = std::min(first, streams_[kind].start);
      }
      if (first >= until) return until;
      if (Counts(first)) return first;
      from = first + 1;
    }
  }

 private:
  enum Kind { kScheme, kWww, kPath };
  static constexpr std::size_t kNone = Sv::npos;
  struct Stream {
    std::size_t next = 0;       // the search for marks goes on from here
    std::size_t start = kNone;  // the link found, kNone when none is held
  };

  static constexpr Sv Mark(Kind kind) {
    return kind == kScheme ? Sv("://") : kind == kWww ? Sv("www.") : Sv("/");
  }

  // Holds the first link of the kind that starts at or after from and whose mark
  // stands before until, if any.
  void Refill(Kind kind, std::size_t from, std::size_t until) {
    Stream& stream = streams_[kind];
    if (stream.start != kNone && stream.start >= from) return;
    stream.start = kNone;
    const Sv mark = Mark(kind);
    const Sv searched = s_.substr(0, until);
    for (std::size_t at = searched.find(mark, std::max(stream.next, from)); at != Sv::npos;
         at = searched.find(mark, at + mark.size())) {
      stream.next = at + mark.size();
      const std::size_t start = StartAt(kind, at);
      if (start != kNone && start >= from) {
        stream.start = start;
        return;
      }
    }
    stream.next = std::max(stream.next, until);
  }

  bool AtWordStart(std::size_t i) const {
    return i == 0 || IsTrailByte(s_, i - 1) || !(IsIdByte(At(s_, i - 1)) || s_[i - 1] == '.' || s_[i - 1] == '/');
  }

  // Where the link that the mark at at belongs to starts; kNone when it is none.
  // The walks back stop at the mark before, so each byte is walked once.
  std::size_t StartAt(Kind kind, std::size_t at) const {
    if (kind == kWww) return AtWordStart(at) ? at : kNone;
    if (kind == kScheme) {
      std::size_t scheme = at;
      while (scheme > 0 && (IsAlnum(At(s_, scheme - 1)) || Sv("+-.").find(s_[scheme - 1]) != Sv::npos) &&
             !IsTrailByte(s_, scheme - 1)) {
        --scheme;
      }
      while (scheme < at && !IsAlpha(At(s_, scheme))) ++scheme;
      return scheme < at && AtWordStart(scheme) ? scheme : kNone;
    }
    // A "/" after a host name: at least one dot, the last name all letters.
    std::size_t name = at;
    std::size_t lastDot = kNone;
    while (name > 0 && (IsAlnum(At(s_, name - 1)) || s_[name - 1] == '-' || s_[name - 1] == '.') &&
           !IsTrailByte(s_, name - 1)) {
      --name;
      if (s_[name] == '.' && lastDot == kNone) lastDot = name;
    }
    if (lastDot == kNone || !IsAlnum(At(s_, name)) || !AtWordStart(name) || at - lastDot < 3) return kNone;
    for (std::size_t k = lastDot + 1; k < at; ++k) {
      if (!IsAlpha(At(s_, k))) return kNone;
    }
    return name;
  }

  // Starts come in text order.
  bool Counts(std::size_t start) {
    // A start inside the address of an earlier one ends where that one ends.
    if (start >= runEnd_) {
      runEnd_ = start;
      while (runEnd_ < s_.size() && (IsQueryByte(At(s_, runEnd_)) || s_[runEnd_] == '#')) ++runEnd_;
    }
    while (share_ < shares_.size() && shares_[share_].start < start) {
      shareReach_ = std::max(shareReach_, shares_[share_].queryEnd);
      ++share_;
    }
    const bool insideShare = start < shareReach_;
    const bool overShare = share_ < shares_.size() && shares_[share_].start <= runEnd_;
    return !insideShare && !overShare;
  }

  Sv s_;
  const std::vector<Occurrence>& shares_;
  Stream streams_[3];
  std::size_t asked_ = 0;       // the furthest from of a question
  std::size_t runEnd_ = 0;      // where the address of the last start looked at ends
  std::size_t share_ = 0;       // the first share link not before that start
  std::size_t shareReach_ = 0;  // the furthest end of the share links before it
};

// ---- codes ------------------------------------------------------------------------

// The code a label in s[from, limit) introduces; none when no label there has one.
std::optional<Text> CodeAfterLabel(Sv s, std::size_t from, std::size_t limit, Form form) {
  bool afterLetter = false;
  for (std::size_t i = from; i < limit; afterLetter = IsAlpha(At(s, i)), i = NextChar(s, i)) {
    const Label* label = nullptr;
    const std::size_t labelEnd = LabelAt(s, i, afterLetter, label);
    if (labelEnd == 0 || labelEnd > limit || IsForeign(s, i, *label)) continue;
    std::size_t k = SkipSpaceAndMarkup(s, labelEnd, limit);
    bool separated = false;
    if (k < limit && (s[k] == ':' || s[k] == '=')) {
      ++k;
      separated = true;
    } else if (Has(s, k, kWideColon) && k + kWideColon.size() <= limit) {
      k += kWideColon.size();
      separated = true;
    }
    k = SkipSpaceAndMarkup(s, k, limit);
    std::size_t end = 0;
    Text code = CodeRun(s, k, end);
    if (code.empty() || end > limit) continue;
    // Without a colon only four letters or digits make a code ("source code is
    // here"); after one a longer code is cut and a shorter one kept.
    if (!separated && code.size() != kCodeLength) continue;
    if (code.size() > kCodeLength) code.resize(kCodeLength);
    // A code shorter than four counts in the short form only.
    if (code.size() < kCodeLength && form == Form::kInit) continue;
    return code;
  }
  return std::nullopt;
}

// "pwd=" after "?" or "&" in the link's query: its letters and digits, cut to four.
std::optional<Text> CodeInQuery(Sv s, const Occurrence& o) {
  for (std::size_t i = o.idStart; i + 4 <= o.queryEnd; ++i) {
    if ((s[i] == '?' || s[i] == '&') && HasNoCase(s, i + 1, "pwd=")) {
      std::size_t k = i + 5;
      Text code;
      while (k < o.queryEnd && IsAlnum(At(s, k)) && code.size() < kCodeLength) code += s[k++];
      if (!code.empty()) return code;
    }
  }
  return std::nullopt;
}

// "#" and exactly four letters or digits right after the link, ending the text or
// followed by no byte of an address path ("#list/path=%2F" is a page state).
std::optional<Text> CodeAfterHash(Sv s, const Occurrence& o) {
  if (!Has(s, o.queryEnd, "#")) return std::nullopt;
  std::size_t end = 0;
  Text code = CodeRun(s, o.queryEnd + 1, end);
  if (code.size() != kCodeLength) return std::nullopt;
  if (end < s.size() && std::strchr("/=&?%_-", s[end]) != nullptr) return std::nullopt;
  return code;
}

// Four letters or digits standing alone after the link, behind white space only.
std::optional<Text> LoneCodeAfter(Sv s, const Occurrence& o, std::size_t limit) {
  const std::size_t k = SkipSpace(s, o.queryEnd, limit);
  if (k == o.queryEnd) return std::nullopt;
  std::size_t end = 0;
  Text code = CodeRun(s, k, end);
  if (code.size() != kCodeLength || end > limit) return std::nullopt;
  // "link: ..." on the next line is a label, not a code.
  if (end < s.size() && (s[end] == ':' || Has(s, end, kWideColon))) return std::nullopt;
  return code;
}

// ---- reading a text ---------------------------------------------------------------

struct Reading {
  std::vector<ShareLink> links;
  ShareLinkFailure failure = ShareLinkFailure::kNoOrigin;  // when links is empty
};

// Why a text whose share hosts make no link holds none.
ShareLinkFailure FailureOf(const std::vector<Occurrence>& found) {
  bool form = false;
  bool tooShort = false;
  for (const Occurrence& o : found) {
    form = form || o.form != Form::kNone;
    tooShort = tooShort || (o.form != Form::kNone && o.id.size() < static_cast<std::size_t>(kShortestShareId));
  }
  if (found.empty()) return ShareLinkFailure::kNoOrigin;
  if (!form) return ShareLinkFailure::kNoLinkForm;
  return tooShort ? ShareLinkFailure::kTooShort : ShareLinkFailure::kTooLong;
}

// The share links of the given text in order, up to most of them.
Reading Read(Sv given, std::size_t most) {
  Reading reading;
  if (FindHostCandidate(given, 0) == Sv::npos) return reading;
  const Text decoded = Decode(given);
  const Sv s = decoded;
  const std::vector<Occurrence> found = FindOccurrences(s);
  OtherLinks others(s, found);

  std::unordered_set<Text> listed;
  for (std::size_t k = 0; k < found.size() && reading.links.size() < most;) {
    if (!IsValid(found[k])) {
      ++k;
      continue;
    }
    const Occurrence& link = found[k];
    // A label before the link is its own only where no link of any service stands
    // before it: after a link, a label is that link's.
    const bool firstOfAll = k == 0 && others.FirstIn(0, link.start) == link.start;
    // The same link written twice in a row ("[url=L]L[/url]", "[L](L)") keeps its
    // code; any other link ends the stretch where this one's code may stand.
    const std::size_t first = k;
    std::size_t last = k;
    while (last + 1 < found.size() && IsValid(found[last + 1]) && found[last + 1].id == link.id &&
           found[last + 1].form == link.form &&
           others.FirstIn(found[last].queryEnd, found[last + 1].start) == found[last + 1].start) {
      ++last;
    }
    const std::size_t nextShare = last + 1 < found.size() ? found[last + 1].start : s.size();
    const std::size_t limit = others.FirstIn(found[last].queryEnd, nextShare);
    k = last + 1;

    std::optional<Text> code;
    for (std::size_t j = first; !code && j <= last; ++j) code = CodeInQuery(s, found[j]);
    if (!code) code = CodeAfterLabel(s, link.queryEnd, limit, link.form);
    for (std::size_t j = first; !code && j <= last; ++j) code = CodeAfterHash(s, found[j]);
    if (!code && firstOfAll) code = CodeAfterLabel(s, 0, link.start, link.form);
    if (!code) code = LoneCodeAfter(s, found[last], limit);

    ShareLink result;
    if (link.form == Form::kInit) result.shareId = "1";
    result.shareId.append(link.id);
    result.extractionCode = code.value_or(Text{});
    if (listed.insert(result.shareId + ' ' + result.extractionCode).second) {
      reading.links.push_back(std::move(result));
    }
  }
  if (reading.links.empty()) reading.failure = FailureOf(found);
  return reading;
}

void ReportNotRecognised(const char* message, FailureReport report) {
  if (report == FailureReport::kMessageBox) Desktop().ShowMessage(message);
  AppendLog(kNotRecognisedLog);
}

}  // namespace

std::vector<ShareLink> ParseShareLinks(Sv given) { return Read(given, Sv::npos).links; }

ParsedShareLink ParseShareLink(Sv given) {
  Reading reading = Read(given, 1);
  if (reading.links.empty()) return reading.failure;
  return std::move(reading.links.front());
}

bool RecognizeShareLink(const Text& t, Sv given, FailureReport report) {
  LastLinkMarker = kLinkMarkerText;
  if (TextLength(t) <= kInputThreshold) return true;

  Reading reading = Read(given, Sv::npos);
  if (!reading.links.empty()) {
    // Each a job of its own, in the order they stand.
    for (const ShareLink& link : reading.links) {
      if (Installed().runResolution) Installed().runResolution(link.shareId, link.extractionCode);
    }
    return true;
  }
  switch (reading.failure) {
    case ShareLinkFailure::kNoOrigin:
      if (report == FailureReport::kLogOnly) {
        // The text stays: the user is still typing it.
        AppendLog(kNoOriginLog);
        break;
      }
      Desktop().ShowMessage(kNoOriginMessage);
      AppendLog(kNoOriginLog);
      // Runs the link box's intake again, nested, with an empty box.
      SetContent(Desktop(), Control::编辑框1, Text{});
      break;
    case ShareLinkFailure::kNoLinkForm:
      ReportNotRecognised(kNoLinkFormMessage, report);
      break;
    case ShareLinkFailure::kTooShort:
    case ShareLinkFailure::kTooLong:
      ReportNotRecognised(kNoIdentifierMessage, report);
      break;
  }
  return false;
}

void RecognizeShareLink(const Text& t) { RecognizeShareLink(t, Sv(t).substr(t.empty() ? 0 : 1)); }

}  // namespace qv
