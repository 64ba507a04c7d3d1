// The text toolkit against plain reference models of its rules, plus the
// properties every result must have: no zero byte in a Text, a found position
// inside the text (or -1) and on a character start of the walk that found it.
//
// Input: see fuzz_support.h. The operation byte picks one routine; a and b are
// its positions or counts; flag bit 0 is "ignore case" (or "case-sensitive" for
// the replacements), bit 1 picks a variant.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "support/text_models.h"
#include "text/text.h"

namespace qv::fuzz {
namespace {

using Sv = std::string_view;

using model::CharLength;
using model::IsLead;
unsigned char Byte(Sv s, std::size_t i) { return model::ByteAt(s, i); }

// ---- Reference models of the rest, written straight from the rules ----

std::int32_t RefToInteger(Sv text) {
  std::string copy;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = Byte(text, i);
    if (IsLead(b) && i + 1 < text.size()) {
      const unsigned char t = Byte(text, i + 1);
      if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
        copy += static_cast<char>(t - 0x80);
      } else if (b == 0xA1 && t == 0xA1) {
        copy += ' ';
      } else {
        copy += text.substr(i, 2);
      }
      i += 2;
    } else {
      copy += static_cast<char>(b);
      ++i;
    }
  }
  std::size_t i = 0;
  while (i < copy.size() && (copy[i] == ' ' || (copy[i] >= 0x09 && copy[i] <= 0x0D))) ++i;
  bool negative = false;
  if (i < copy.size() && (copy[i] == '+' || copy[i] == '-')) negative = copy[i++] == '-';
  std::uint32_t value = 0;
  for (; i < copy.size() && copy[i] >= '0' && copy[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(copy[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

Text RefTrimBoth(Sv text) {
  std::size_t begin = 0;
  for (;;) {
    if (text.substr(begin).starts_with(" ")) {
      begin += 1;
    } else if (text.substr(begin).starts_with("\xA1\xA1")) {
      begin += 2;
    } else {
      break;
    }
  }
  std::size_t end = text.size();
  bool inRun = false;
  std::size_t runStart = 0;
  for (std::size_t i = begin; i < text.size();) {
    if (IsLead(Byte(text, i)) && i + 1 == text.size()) {
      return Text(text.substr(begin, i - begin));  // a lone lead byte goes alone
    }
    const std::size_t len = CharLength(text, i);
    const Sv c = text.substr(i, len);
    const bool blank = c == " " || c == "\xA1\xA1";
    if (blank && !inRun) runStart = i;
    inRun = blank;
    i += len;
  }
  if (inRun) end = runStart;
  return Text(text.substr(begin, end - begin));
}

Text RefCase(Sv text, bool upper) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); i += CharLength(out, i)) {
    const unsigned char b = Byte(out, i);
    if (upper && b >= 'a' && b <= 'z') out[i] = static_cast<char>(b - 0x20);
    if (!upper && b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + 0x20);
  }
  return out;
}

Text RefMidText(Sv text, long long start, long long n) {
  if (start <= 0 || n <= 0 || start > static_cast<long long>(text.size())) return Text();
  return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

// ---- Properties every result has -----------------------------------------------

void CheckText(Sv result) { QV_FUZZ_CHECK(!HasZero(result)); }

// A found position of a character-aligned search: -1, or inside the text, on a
// character start of the walk that began at walkFrom (0-based), with sub there.
void CheckAlignedPosition(Sv text, Sv sub, int found, std::size_t walkFrom, bool ignoreCase) {
  if (found == -1) return;
  QV_FUZZ_CHECK(found >= 1 && static_cast<std::size_t>(found) <= text.size());
  if (sub.empty()) return;
  const auto q = static_cast<std::size_t>(found) - 1;
  QV_FUZZ_CHECK(q >= walkFrom);
  QV_FUZZ_CHECK(CharStartsFrom(text, walkFrom)[q]);
  QV_FUZZ_CHECK(model::MatchAt(text, q, sub, ignoreCase));
}

void CheckMembers(const TextArray& members) {
  for (const Text& m : members) CheckText(m);
}

std::size_t WalkStart(int start) { return start < 1 ? 0 : static_cast<std::size_t>(start) - 1; }

// Longest text that replacing every occurrence of search by replacement can give;
// chained replacements grow geometrically, so the target skips inputs that would
// only measure the allocator.
constexpr double kLongestResult = 1 << 20;
double Grown(double length, Sv search, Sv replacement) {
  if (search.empty() || replacement.size() <= search.size()) return length;
  return length + length / static_cast<double>(search.size()) *
                     static_cast<double>(replacement.size() - search.size());
}

Text CallReplaceMany(Sv text, const std::vector<Replacement>& p, ReplaceManyOptions o) {
  switch (p.size()) {
    case 0: return ReplaceMany(text, {}, o);
    case 1: return ReplaceMany(text, {p[0]}, o);
    case 2: return ReplaceMany(text, {p[0], p[1]}, o);
    case 3: return ReplaceMany(text, {p[0], p[1], p[2]}, o);
    case 4: return ReplaceMany(text, {p[0], p[1], p[2], p[3]}, o);
    case 5: return ReplaceMany(text, {p[0], p[1], p[2], p[3], p[4]}, o);
    default: return ReplaceMany(text, {p[0], p[1], p[2], p[3], p[4], p[5]}, o);
  }
}

void Run(const Input& in) {
  const Sv text = in.Arg(0);
  const Sv second = in.Arg(1);
  const Sv third = in.Arg(2);
  const bool flag = in.Flag(0);
  const bool variant = in.Flag(1);
  constexpr unsigned kOperations = 16;

  switch (in.op % kOperations) {
    case 0: {
      const int found = FindText(text, second, in.a, flag);
      QV_FUZZ_CHECK(found == model::FindText(text, second, in.a, flag));
      CheckAlignedPosition(text, second, found, WalkStart(in.a), flag);
      if (found != -1 && !second.empty() && in.a <= 1) {
        // The last occurrence ending where this one ends is this one.
        const long long end = static_cast<long long>(found) + static_cast<long long>(second.size());
        QV_FUZZ_CHECK(FindTextReverse(text, second, static_cast<int>(end), flag) == found);
      }
      break;
    }
    case 1: {
      const int found = variant ? FindTextReverse(text, second, in.a, flag)
                                : FindTextReverse(text, second);
      QV_FUZZ_CHECK(found == model::FindTextReverse(text, second, variant, in.a, variant && flag));
      CheckAlignedPosition(text, second, found, 0, variant && flag);
      if (variant && found != -1 && !second.empty()) {
        QV_FUZZ_CHECK(static_cast<long long>(found) + static_cast<long long>(second.size()) <=
                      static_cast<long long>(in.a));
      }
      break;
    }
    case 2: {
      const int found = FindFrom(text, second, in.a, flag);
      QV_FUZZ_CHECK(found == model::FindFrom(text, second, in.a, flag));
      QV_FUZZ_CHECK(found == -1 || (found >= 1 && static_cast<std::size_t>(found) <= text.size()));
      break;
    }
    case 3: {
      if (Grown(static_cast<double>(text.size()), second, third) > kLongestResult) break;
      const Text replaced = ReplaceText(text, second, third, in.a, in.b, flag);
      CheckText(replaced);
      QV_FUZZ_CHECK(replaced == model::ReplaceText(text, second, third, in.a, in.b, flag));
      if (second.empty()) QV_FUZZ_CHECK(replaced == text);
      // Replacing a text by itself, exactly, changes nothing.
      QV_FUZZ_CHECK(ReplaceText(text, second, second, in.a, in.b, true) == text);
      break;
    }
    case 4: {
      const int limit = variant ? in.b : kNoLimit;
      const TextArray members = flag ? SplitText(text) : SplitText(text, second, limit);
      const Sv delimiter = flag ? Sv(",") : second;
      CheckMembers(members);
      QV_FUZZ_CHECK(members == model::SplitText(text, delimiter, flag ? kNoLimit : limit));
      // Joined with the delimiter, the members give back a prefix of the text; with
      // no limit, the whole text but for one dropped delimiter at its end.
      Text joined;
      for (std::size_t i = 0; i < members.size(); ++i) joined += (i ? Text(delimiter) : "") + members[i];
      QV_FUZZ_CHECK(text.starts_with(joined));
      if ((flag || limit == kNoLimit) && !delimiter.empty()) {
        QV_FUZZ_CHECK(joined == text || joined + Text(delimiter) == text);
      }
      break;
    }
    case 5: {
      TextArray members{"stale"};
      const int count = SplitNonEmpty(text, second, members, in.b);
      CheckMembers(members);
      QV_FUZZ_CHECK(count == static_cast<int>(members.size()));
      TextArray expected;
      for (Text& m : model::SplitText(text, second.empty() ? Sv(",") : second,
                                  in.b == 0 ? kNoLimit : in.b)) {
        if (!m.empty()) expected.push_back(m);
      }
      QV_FUZZ_CHECK(members == expected);
      QV_FUZZ_CHECK(Member(members, 0).empty() && Member(members, count + 1).empty());
      break;
    }
    case 6: {
      const Text trimmed = TrimBoth(text);
      CheckText(trimmed);
      QV_FUZZ_CHECK(trimmed == RefTrimBoth(text));
      QV_FUZZ_CHECK(text.find(trimmed) != Sv::npos);
      QV_FUZZ_CHECK(!trimmed.starts_with(" ") && !trimmed.starts_with("\xA1\xA1"));
      break;
    }
    case 7: {
      const Text upper = ToUpper(text);
      const Text lower = ToLower(text);
      QV_FUZZ_CHECK(upper == RefCase(text, true) && lower == RefCase(text, false));
      QV_FUZZ_CHECK(ToLower(upper) == lower && ToUpper(lower) == upper);
      break;
    }
    case 8:
      QV_FUZZ_CHECK(ToInteger(text) == RefToInteger(text));
      break;
    case 9: {
      const Text left = LeftText(text, in.a);
      const Text right = RightText(text, in.a);
      const Text mid = MidText(text, in.a, in.b);
      const auto size = static_cast<long long>(text.size());
      const long long n = std::clamp<long long>(in.a, 0, size);
      QV_FUZZ_CHECK(left == text.substr(0, static_cast<std::size_t>(n)));
      QV_FUZZ_CHECK(right == text.substr(static_cast<std::size_t>(size - n)));
      QV_FUZZ_CHECK(mid == RefMidText(text, in.a, in.b));
      break;
    }
    case 10: {
      const int code = CharCode(text, in.a);
      const bool inside = in.a >= 1 && static_cast<std::size_t>(in.a) <= text.size();
      QV_FUZZ_CHECK(code == (inside ? static_cast<std::int8_t>(text[static_cast<std::size_t>(in.a) - 1]) : 0));
      const Text one = CharFromCode(in.b);
      CheckText(one);
      QV_FUZZ_CHECK(one.size() == ((in.b & 0xFF) == 0 ? 0u : 1u));
      if (!one.empty()) QV_FUZZ_CHECK(static_cast<unsigned char>(one[0]) == (in.b & 0xFF));
      const int width = std::min(in.b, 4096);  // INT_MAX blanks would only cost memory
      const Text blanks = BlankText(width);
      QV_FUZZ_CHECK(blanks.size() == static_cast<std::size_t>(std::max(width, 0)) &&
                    blanks.find_first_not_of(' ') == Text::npos);
      break;
    }
    case 11: {
      const Text between = TextBetween(text, second, third, in.a, flag);
      CheckText(between);
      const Text opening = model::ReplaceText(second, "#引号", "\"", 1, -1, true);
      const Text closing = model::ReplaceText(third, "#引号", "\"", 1, -1, true);
      Text expected;
      const int found = model::FindText(text, opening, in.a <= 1 ? 1 : in.a, flag);
      if (found != -1) {
        const long long e = found + static_cast<long long>(opening.size());
        const int d = model::FindText(text, closing, static_cast<int>(e), flag);
        if (d != -1) expected = RefMidText(text, e, d - e);
      }
      QV_FUZZ_CHECK(between == expected);
      break;
    }
    case 12: {
      const Text before = TextBefore(text, second, in.a, flag);
      CheckText(before);
      int found = -1;
      if (in.a >= 0) {
        found = model::FindText(text, second, in.a == 0 ? 1 : in.a, flag);
      } else {
        long long n = -static_cast<long long>(in.a);
        if (n == 1) n = 0;
        const long long from = static_cast<long long>(text.size()) - n + 1;
        found = from <= 1 ? -1 : model::FindTextReverse(text, second, true, static_cast<int>(from), flag);
      }
      QV_FUZZ_CHECK(before == (found <= 1 ? Text() : Text(text.substr(0, static_cast<std::size_t>(found) - 1))));
      QV_FUZZ_CHECK(text.starts_with(before));
      break;
    }
    case 13: {
      std::vector<Replacement> pairs;
      const std::size_t pairCount = (in.flags >> 2) % 7;
      double longest = static_cast<double>(text.size());
      for (std::size_t k = 0; k < pairCount; ++k) {
        pairs.push_back({in.Arg(1 + 2 * k), in.Arg(2 + 2 * k)});
        longest = Grown(longest, pairs.back().search, pairs.back().replacement);
      }
      if (longest > kLongestResult) break;
      const ReplaceManyOptions options{in.b, in.a, flag};
      const Text result = CallReplaceMany(text, pairs, options);
      CheckText(result);
      Text expected(text);
      for (std::size_t k = 0; k < std::min<std::size_t>(pairCount, 5); ++k) {
        expected = model::ReplaceText(expected, pairs[k].search, pairs[k].replacement,
                                  options.start == 0 ? 1 : options.start, options.count, flag);
      }
      QV_FUZZ_CHECK(result == expected);
      break;
    }
    case 14: {
      const Bytes raw(in.raw.begin(), in.raw.end());
      const Text asText = BytesToText(raw);
      CheckText(asText);
      QV_FUZZ_CHECK(asText == in.raw.substr(0, in.raw.find('\0')));
      QV_FUZZ_CHECK(BytesToText(in.raw) == asText);
      QV_FUZZ_CHECK(TextToBytes(asText) == Bytes(asText.begin(), asText.end()));
      QV_FUZZ_CHECK(BytesLength(raw) == static_cast<int>(raw.size()));
      const Bytes left = BytesLeft(raw, in.a);
      QV_FUZZ_CHECK(left.size() == static_cast<std::size_t>(std::clamp<long long>(in.a, 0, static_cast<long long>(raw.size()))));
      QV_FUZZ_CHECK(std::equal(left.begin(), left.end(), raw.begin()));
      const Bytes mid = BytesMid(raw, in.a, in.b);
      const std::size_t from = in.a < 1 ? 0 : static_cast<std::size_t>(in.a) - 1;
      const std::size_t expectedSize =
          in.b <= 0 || from >= raw.size() ? 0 : std::min<std::size_t>(static_cast<std::size_t>(in.b), raw.size() - from);
      QV_FUZZ_CHECK(mid.size() == expectedSize);
      if (!mid.empty()) QV_FUZZ_CHECK(std::equal(mid.begin(), mid.end(), raw.begin() + static_cast<std::ptrdiff_t>(from)));
      const int width = std::min(in.b, 4096);
      QV_FUZZ_CHECK(BlankBytes(width).size() == static_cast<std::size_t>(std::max(width, 0)));
      break;
    }
    default: {
      const Text removed = RemoveBlanks(text);
      CheckText(removed);
      QV_FUZZ_CHECK(text.find(removed) != Sv::npos && !removed.starts_with(" ") && !removed.ends_with(" "));
      break;
    }
  }
}

}  // namespace
}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::Run(qv::fuzz::Decode(data, size));
  return 0;
}
