#include "text/text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace qv {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

inline unsigned char ByteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}
inline bool IsLeadByte(unsigned char b) { return b >= 0x80; }
inline bool IsUpper(unsigned char b) { return b >= 0x41 && b <= 0x5A; }
inline bool IsLower(unsigned char b) { return b >= 0x61 && b <= 0x7A; }
inline unsigned char FoldByte(unsigned char b) {
  return IsUpper(b) ? static_cast<unsigned char>(b + 0x20) : b;
}
inline int ToInt(std::size_t n) {
  return n > static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(n);
}

// A search pattern, its bytes folded to lower case when the search ignores case.
// Candidates are found byte-wise over folded bytes; Verify then applies the finer
// character rule (a second byte of a double-byte character keeps its case).
class Needle {
 public:
  Needle(std::string_view needle, bool foldCase) : bytes_(needle), fold_(foldCase) {
    if (fold_) {
      for (std::size_t i = 0; i < bytes_.size(); ++i) {
        const unsigned char b = ByteAt(needle, i);
        bytes_[i] = static_cast<char>(FoldByte(b));
      }
      for (std::size_t i = 0; i < needle.size();) {
        if (IsLeadByte(ByteAt(needle, i)) && i + 1 < needle.size()) {
          const unsigned char trail = ByteAt(needle, i + 1);
          if (IsUpper(trail) || IsLower(trail)) exactTrails_.push_back(i + 1);
          i += 2;
        } else {
          ++i;
        }
      }
    }
    // Knuth-Morris-Pratt failure table keeps the byte search linear in the worst case.
    if (bytes_.size() > 1) {
      failure_.assign(bytes_.size(), 0);
      std::size_t k = 0;
      for (std::size_t i = 1; i < bytes_.size(); ++i) {
        while (k > 0 && bytes_[i] != bytes_[k]) k = failure_[k - 1];
        if (bytes_[i] == bytes_[k]) ++k;
        failure_[i] = k;
      }
    }
  }

  std::size_t size() const { return bytes_.size(); }
  bool folds() const { return fold_; }
  char at(std::size_t i) const { return bytes_[i]; }
  std::size_t failure(std::size_t matched) const {
    return matched == 0 || failure_.empty() ? 0 : failure_[matched - 1];
  }
  unsigned char first() const { return static_cast<unsigned char>(bytes_[0]); }

  // A byte-wise folded match at q is a character match when the letters that are
  // second bytes of double-byte characters agree exactly.
  bool Verify(std::string_view text, std::size_t q, std::string_view original) const {
    for (std::size_t i : exactTrails_) {
      if (text[q + i] != original[i]) return false;
    }
    return true;
  }

 private:
  std::string bytes_;
  bool fold_;
  std::vector<std::size_t> failure_;
  std::vector<std::size_t> exactTrails_;
};

// Every byte-wise occurrence of a needle in a haystack, overlapping ones included,
// in increasing order; linear in the haystack overall.
class Matches {
 public:
  Matches(const Needle& needle, std::string_view hay, std::size_t from)
      : needle_(needle), hay_(hay), pos_(from) {
    const unsigned char first = needle_.first();
    twoCases_ = needle_.folds() && IsLower(first);
    firstLow_ = first;
    firstUp_ = twoCases_ ? static_cast<unsigned char>(first - 0x20) : first;
  }

  // Start index of the next occurrence, or kNone.
  std::size_t Next() {
    const std::size_t m = needle_.size();
    const std::size_t n = hay_.size();
    if (m == 1) {
      const std::size_t q = SkipToFirst(pos_);
      pos_ = q >= n ? n : q + 1;
      return q >= n ? kNone : q;
    }
    while (pos_ < n) {
      if (matched_ == 0) {
        pos_ = SkipToFirst(pos_);
        if (pos_ >= n) break;
        // Most first-byte hits fail at once on the second byte; the table walk
        // would come back to state 0 there anyway.
        if (pos_ + 1 < n && Byte(pos_ + 1) != needle_.at(1)) {
          ++pos_;
          continue;
        }
      }
      const char cc = Byte(pos_);
      while (matched_ > 0 && needle_.at(matched_) != cc) matched_ = needle_.failure(matched_);
      if (needle_.at(matched_) == cc) ++matched_;
      ++pos_;
      if (matched_ == m) {
        matched_ = needle_.failure(m);
        return pos_ - m;
      }
    }
    pos_ = n;
    return kNone;
  }

 private:
  char Byte(std::size_t i) const {
    const unsigned char c = ByteAt(hay_, i);
    return static_cast<char>(needle_.folds() ? FoldByte(c) : c);
  }

  // First index >= i that can start a match.
  std::size_t SkipToFirst(std::size_t i) {
    if (!twoCases_) return FindByte(firstLow_, i);
    // Each case keeps its next hit, so neither byte is searched over twice.
    if (nextLow_ == kUnknown || nextLow_ < i) nextLow_ = FindByte(firstLow_, i);
    if (nextUp_ == kUnknown || nextUp_ < i) nextUp_ = FindByte(firstUp_, i);
    const std::size_t best = std::min(nextLow_, nextUp_);
    return best == kNone ? hay_.size() : best;
  }
  std::size_t FindByte(unsigned char b, std::size_t i) const {
    if (i >= hay_.size()) return kNone;
    const void* hit = std::memchr(hay_.data() + i, b, hay_.size() - i);
    return hit == nullptr ? kNone
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - hay_.data());
  }

  static constexpr std::size_t kUnknown = kNone - 1;
  const Needle& needle_;
  std::string_view hay_;
  std::size_t pos_;
  std::size_t matched_ = 0;
  bool twoCases_ = false;
  unsigned char firstLow_ = 0;
  unsigned char firstUp_ = 0;
  std::size_t nextLow_ = kUnknown;
  std::size_t nextUp_ = kUnknown;
};

// Tells whether increasing byte indices are character starts of a walk that began
// at a known start. Looks back only over the run of bytes >= 0x80 before the
// index and never behind the last known start, so a whole pass stays linear.
class CharStarts {
 public:
  CharStarts(std::string_view text, std::size_t knownStart) : text_(text), known_(knownStart) {}

  // q must not lie before the last known start.
  bool IsStart(std::size_t q) {
    std::size_t j = q;
    while (j > known_ && IsLeadByte(ByteAt(text_, j - 1))) --j;
    // Either j is the known start, or the byte before j is below 0x80 and so ends a
    // character: j starts one, and the run from j pairs up.
    const bool start = (q - j) % 2 == 0;
    known_ = start ? q : q + 1;
    return start;
  }
  void Reset(std::size_t knownStart) { known_ = knownStart; }

 private:
  std::string_view text_;
  std::size_t known_;
};

// First character-aligned match at or after from, the walk starting at from.
std::size_t FindAligned(std::string_view text, std::string_view sub, std::size_t from,
                        bool ignoreCase) {
  const Needle needle(sub, ignoreCase);
  Matches matches(needle, text, from);
  CharStarts starts(text, from);
  for (std::size_t q = matches.Next(); q != kNone; q = matches.Next()) {
    if (starts.IsStart(q) && needle.Verify(text, q, sub)) return q;
  }
  return kNone;
}

// Last character-aligned match lying wholly in text, the walk starting at 0.
int FindLastAligned(std::string_view text, std::string_view sub, bool ignoreCase) {
  if (sub.empty()) return text.empty() ? -1 : 1;
  if (sub.size() > text.size()) return -1;
  const Needle needle(sub, ignoreCase);
  Matches matches(needle, text, 0);
  CharStarts starts(text, 0);
  std::size_t last = kNone;
  for (std::size_t q = matches.Next(); q != kNone; q = matches.Next()) {
    if (starts.IsStart(q) && needle.Verify(text, q, sub)) last = q;
  }
  return last == kNone ? -1 : ToInt(last + 1);
}

int MemberCount(const TextArray& array) { return ToInt(array.size()); }

}  // namespace

Text Member(const TextArray& array, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > array.size()) return Text();
  return array[static_cast<std::size_t>(n) - 1];
}

// ---- Primitive operations --------------------------------------------------

int TextLength(std::string_view text) { return ToInt(text.size()); }

Text LeftText(std::string_view text, int n) {
  if (n <= 0) return Text();
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text RightText(std::string_view text, int n) {
  if (n <= 0) return Text();
  const auto count = static_cast<std::size_t>(n);
  if (count >= text.size()) return Text(text);
  return Text(text.substr(text.size() - count));
}

Text MidText(std::string_view text, int start, int n) {
  if (start <= 0 || n <= 0 || static_cast<std::size_t>(start) > text.size()) return Text();
  return Text(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n)));
}

Text CharFromCode(int code) {
  const auto byte = static_cast<char>(static_cast<unsigned>(code) & 0xFFu);
  if (byte == '\0') return Text();
  return Text(1, byte);
}

int CharCode(std::string_view text, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  return static_cast<std::int8_t>(text[static_cast<std::size_t>(position) - 1]);
}

int FindText(std::string_view text, std::string_view sub, int start, bool ignoreCase) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return -1;
  if (sub.empty()) return 1;
  const std::size_t q = FindAligned(text, sub, from, ignoreCase);
  return q == kNone ? -1 : ToInt(q + 1);
}

int FindTextReverse(std::string_view text, std::string_view sub) {
  return FindLastAligned(text, sub, false);
}

int FindTextReverse(std::string_view text, std::string_view sub, int start, bool ignoreCase) {
  if (start <= 1) return -1;
  const std::size_t end = std::min(static_cast<std::size_t>(start) - 1, text.size());
  return FindLastAligned(text.substr(0, end), sub, ignoreCase);
}

namespace {

// Only one-byte characters have case: a lead byte takes its second byte with it.
template <typename Selects>
Text ShiftOneByteCase(std::string_view text, Selects selects, int shift) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(b)) {
      ++i;
    } else if (selects(b)) {
      out[i] = static_cast<char>(b + shift);
    }
  }
  return out;
}

}  // namespace

Text ToUpper(std::string_view text) { return ShiftOneByteCase(text, IsLower, -0x20); }

Text ToLower(std::string_view text) { return ShiftOneByteCase(text, IsUpper, 0x20); }

std::int32_t ToInteger(std::string_view text) {
  // Reads the text as if full-width forms and the ideographic space had first been
  // folded to their one-byte counterparts; only the leading part matters.
  std::size_t i = 0;
  auto next = [&]() -> int {
    if (i >= text.size()) return -1;
    const unsigned char b = ByteAt(text, i);
    if (!IsLeadByte(b)) {
      ++i;
      return b;
    }
    if (i + 1 >= text.size()) {
      ++i;
      return b;
    }
    const unsigned char trail = ByteAt(text, i + 1);
    i += 2;
    if (b == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return trail - 0x80;
    if (b == 0xA1 && trail == 0xA1) return 0x20;
    return b;  // any other double-byte character ends the number
  };
  int c = next();
  while (c == 0x20 || (c >= 0x09 && c <= 0x0D)) c = next();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = next();
  }
  std::uint32_t value = 0;
  while (c >= '0' && c <= '9') {
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
    c = next();
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

Text TrimBoth(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    if (text[begin] == ' ') {
      ++begin;
    } else if (begin + 1 < text.size() && ByteAt(text, begin) == 0xA1 &&
               ByteAt(text, begin + 1) == 0xA1) {
      begin += 2;
    } else {
      break;
    }
  }
  std::size_t end = text.size();
  std::size_t runStart = kNone;
  for (std::size_t i = begin; i < text.size();) {
    const unsigned char b = ByteAt(text, i);
    if (IsLeadByte(b)) {
      if (i + 1 >= text.size()) {
        end = i;  // a lead byte without its second byte is cut off alone
        runStart = kNone;
        break;
      }
      if (b == 0xA1 && ByteAt(text, i + 1) == 0xA1) {
        if (runStart == kNone) runStart = i;
      } else {
        runStart = kNone;
      }
      i += 2;
    } else {
      if (b == 0x20) {
        if (runStart == kNone) runStart = i;
      } else {
        runStart = kNone;
      }
      ++i;
    }
  }
  if (runStart != kNone) end = runStart;
  return Text(text.substr(begin, end - begin));
}

Text ReplaceText(std::string_view text, std::string_view search, std::string_view replacement,
                 int start, int count, bool caseSensitive) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (text.empty() || search.empty() || count == 0 || from >= text.size()) return Text(text);

  Text out;
  out.reserve(text.size());
  out.append(text.substr(0, from));
  const Needle needle(search, !caseSensitive);
  Matches matches(needle, text, from);
  CharStarts starts(text, from);
  std::size_t cursor = from;
  int done = 0;
  for (std::size_t q = matches.Next(); q != kNone; q = matches.Next()) {
    if (q < cursor) continue;  // overlaps the previous replacement
    if (!starts.IsStart(q) || !needle.Verify(text, q, search)) continue;
    out.append(text.substr(cursor, q - cursor));
    out.append(replacement);
    cursor = q + search.size();
    starts.Reset(cursor);
    ++done;
    if (count > 0 && done == count) break;
  }
  out.append(text.substr(cursor));
  return out;
}

TextArray SplitText(std::string_view text, std::string_view delimiter, int limit) {
  const bool limited = limit != kNoLimit;
  if (limited && limit <= 0) return {};
  if (text.empty()) return {};
  if (delimiter.empty()) return {Text(text)};

  TextArray members;
  const Needle needle(delimiter, false);
  Matches matches(needle, text, 0);
  CharStarts starts(text, 0);
  std::size_t cut = 0;
  for (std::size_t q = matches.Next(); q != kNone; q = matches.Next()) {
    if (q < cut || !starts.IsStart(q)) continue;
    members.emplace_back(text.substr(cut, q - cut));
    cut = q + delimiter.size();
    starts.Reset(cut);
    if (limited && members.size() == static_cast<std::size_t>(limit)) return members;
  }
  if (cut < text.size()) members.emplace_back(text.substr(cut));
  return members;
}

Bytes TextToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Text BytesToText(const Bytes& bytes) {
  const auto zero = std::find(bytes.begin(), bytes.end(), static_cast<unsigned char>(0));
  return Text(bytes.begin(), zero);
}

Text BytesToText(std::string_view bytes) { return Text(bytes.substr(0, bytes.find('\0'))); }

int BytesLength(const Bytes& bytes) { return ToInt(bytes.size()); }

Bytes BytesLeft(const Bytes& bytes, int n) {
  if (n <= 0) return Bytes();
  const std::size_t count = std::min(static_cast<std::size_t>(n), bytes.size());
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

Bytes BytesMid(const Bytes& bytes, int start, int n) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (n <= 0 || from >= bytes.size()) return Bytes();
  const std::size_t count = std::min(static_cast<std::size_t>(n), bytes.size() - from);
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
  return Bytes(first, first + static_cast<std::ptrdiff_t>(count));
}

Text BlankText(int n) { return n <= 0 ? Text() : Text(static_cast<std::size_t>(n), ' '); }

Bytes BlankBytes(int n) { return n <= 0 ? Bytes() : Bytes(static_cast<std::size_t>(n), 0); }

// ---- Composite routines ----------------------------------------------------

int FindFrom(std::string_view text, std::string_view sub, int start, bool ignoreCase) {
  if (start == 0) start = 1;
  if (text.empty() || sub.empty()) return -1;
  if (start < 0 || static_cast<std::size_t>(start) > text.size()) return -1;
  const Needle needle(sub, ignoreCase);
  Matches matches(needle, text, static_cast<std::size_t>(start) - 1);
  const std::size_t q = matches.Next();
  return q == kNone ? -1 : ToInt(q + 1);
}

Text ReplaceMany(std::string_view text, std::initializer_list<Replacement> pairs,
                 ReplaceManyOptions options) {
  constexpr std::size_t kMaxPairs = 5;
  const int start = options.start == 0 ? 1 : options.start;
  Text result(text);
  std::size_t used = 0;
  for (const Replacement& pair : pairs) {
    if (used++ == kMaxPairs) break;
    if (pair.search.empty()) continue;
    result = ReplaceText(result, pair.search, pair.replacement, start, options.count,
                         options.caseSensitive);
  }
  return result;
}

int SplitNonEmpty(std::string_view text, std::string_view delimiter, TextArray& members,
                  int limit) {
  members.clear();
  if (delimiter.empty()) delimiter = ",";
  for (Text& piece : SplitText(text, delimiter, limit == 0 ? kNoLimit : limit)) {
    if (!piece.empty()) members.push_back(std::move(piece));
  }
  return MemberCount(members);
}

Text TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                 int start, bool ignoreCase) {
  constexpr std::string_view kQuoteName = "#引号";
  const Text opening = ReplaceText(startMarker, kQuoteName, "\"", 1, -1, true);
  const Text closing = ReplaceText(endMarker, kQuoteName, "\"", 1, -1, true);
  const int found = FindText(text, opening, start <= 1 ? 1 : start, ignoreCase);
  if (found == -1) return Text();
  const long long e = static_cast<long long>(found) + static_cast<long long>(opening.size());
  if (e > std::numeric_limits<int>::max()) return Text();
  const int d = FindText(text, closing, static_cast<int>(e), ignoreCase);
  if (d == -1) return Text();
  return MidText(text, static_cast<int>(e), d - static_cast<int>(e));
}

Text TextBefore(std::string_view text, std::string_view marker, int start, bool ignoreCase) {
  int found = -1;
  if (start >= 0) {
    found = FindText(text, marker, start == 0 ? 1 : start, ignoreCase);
  } else {
    // -n searches backwards: -1 over the whole text, -n (n >= 2) within the first
    // length - n bytes.
    long long n = -static_cast<long long>(start);
    if (n == 1) n = 0;
    const long long from = static_cast<long long>(text.size()) - n + 1;
    found = from <= 1 ? -1
                      : FindTextReverse(text, marker,
                                        static_cast<int>(std::min<long long>(
                                            from, std::numeric_limits<int>::max())),
                                        ignoreCase);
  }
  if (found == -1) return Text();
  return LeftText(text, found - 1);
}

// ---- Byte helpers that stand in for system routines -------------------------

Text RemoveBlanks(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == kNone) return Text();
  const std::size_t end = text.find_last_not_of(' ');
  return Text(text.substr(begin, end - begin + 1));
}

}  // namespace qv
