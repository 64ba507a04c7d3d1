// Plain reference models of the text toolkit's searching, replacing and splitting,
// written straight from its rules and quadratic on purpose: the unit tests and the
// fuzz target both hold the toolkit to these.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace qv::model {

inline bool IsLead(unsigned char b) { return b >= 0x80; }
inline unsigned char ByteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}
inline std::size_t CharLength(std::string_view s, std::size_t i) {
  return IsLead(ByteAt(s, i)) ? 2 : 1;
}
inline unsigned char Fold(unsigned char b) { return b >= 'A' && b <= 'Z' ? b + 0x20 : b; }

// sub against text at q, sub walked by characters: one-byte characters compare
// folded when ignoring case, double-byte characters byte for byte.
inline bool MatchAt(std::string_view text, std::size_t q, std::string_view sub, bool ignoreCase) {
  if (q > text.size() || text.size() - q < sub.size()) return false;
  for (std::size_t i = 0; i < sub.size();) {
    const std::size_t len = std::min(CharLength(sub, i), sub.size() - i);
    for (std::size_t k = i; k < i + len; ++k) {
      const unsigned char x = ByteAt(sub, k);
      const unsigned char y = ByteAt(text, q + k);
      const bool same = len == 1 && ignoreCase ? Fold(x) == Fold(y) : x == y;
      if (!same) return false;
    }
    i += len;
  }
  return true;
}

inline int FindText(std::string_view text, std::string_view sub, int start, bool ignoreCase) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return -1;
  if (sub.empty()) return 1;
  for (std::size_t i = from; i < text.size(); i += CharLength(text, i)) {
    if (MatchAt(text, i, sub, ignoreCase)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// hasStart false: the whole text.
inline int FindTextReverse(std::string_view text, std::string_view sub, bool hasStart, int start,
                           bool ignoreCase) {
  std::size_t region = text.size();
  if (hasStart) {
    if (start <= 1) {
      region = 0;
    } else if (static_cast<std::size_t>(start) - 1 < text.size()) {
      region = static_cast<std::size_t>(start) - 1;
    }
  }
  if (sub.empty()) return region > 0 ? 1 : -1;
  const std::string_view walked = text.substr(0, region);
  int last = -1;
  for (std::size_t i = 0; i < walked.size(); i += CharLength(walked, i)) {
    if (MatchAt(walked, i, sub, ignoreCase)) last = static_cast<int>(i) + 1;
  }
  return last;
}

inline Text ReplaceText(std::string_view text, std::string_view search,
                        std::string_view replacement, int start, int count, bool caseSensitive) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (text.empty() || search.empty() || from >= text.size() || count == 0) return Text(text);
  Text out(text.substr(0, from));
  std::size_t i = from;
  int done = 0;
  while (text.size() - i >= search.size()) {
    if (MatchAt(text, i, search, !caseSensitive)) {
      out += replacement;
      i += search.size();
      if (count > 0 && ++done == count) break;
    } else {
      const std::size_t len = std::min(CharLength(text, i), text.size() - i);
      out += text.substr(i, len);
      i += len;
    }
    if (i >= text.size()) break;
  }
  out += text.substr(std::min(i, text.size()));
  return out;
}

inline TextArray SplitText(std::string_view text, std::string_view delimiter, int limit) {
  const bool limited = limit != kNoLimit;
  if ((limited && limit <= 0) || text.empty()) return {};
  if (delimiter.empty()) return {Text(text)};
  TextArray members;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(delimiter)) {
      members.emplace_back(text.substr(cut, i - cut));
      i += delimiter.size();
      cut = i;
      if (limited && members.size() == static_cast<std::size_t>(limit)) return members;
    } else {
      i += CharLength(text, i);
    }
  }
  if (cut < text.size()) members.emplace_back(text.substr(cut));
  return members;
}

// Byte-wise, every byte folded when ignoring case.
inline int FindFrom(std::string_view text, std::string_view sub, int start, bool ignoreCase) {
  if (start == 0) start = 1;
  if (text.empty() || sub.empty()) return -1;
  if (start < 0 || static_cast<std::size_t>(start) > text.size()) return -1;
  std::string hay(text), needle(sub);
  if (ignoreCase) {
    for (char& c : hay) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
    for (char& c : needle) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
  }
  const std::size_t q = hay.find(needle, static_cast<std::size_t>(start) - 1);
  return q == std::string::npos ? -1 : static_cast<int>(q) + 1;
}

}  // namespace qv::model
