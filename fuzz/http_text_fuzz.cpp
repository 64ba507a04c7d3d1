// The HTTP routine's text handling: header-name normalisation, the parts of a
// URL, the cookies of a reply header block, merging cookie lists and JoinDistinct.
//
// Input: see fuzz_support.h. The operation byte picks the routine; text 1 is its
// subject, text 2 a second list or a separator. Flag bit 0: JoinDistinct takes
// text 2 as its separator instead of one from a fixed table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "resolver/resolver.h"
#include "text/text.h"

namespace qv::fuzz {
namespace {

using Sv = std::string_view;

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// Index of the last one-byte character c in text (walked from its first byte).
std::size_t LastCharByte(Sv text, char c) {
  const std::vector<bool> starts = CharStartsFrom(text, 0);
  std::size_t last = Sv::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (starts[i] && text[i] == c) last = i;
  }
  return last;
}
std::size_t FirstCharByte(Sv text, char c) {
  const std::vector<bool> starts = CharStartsFrom(text, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (starts[i] && text[i] == c) return i;
  }
  return Sv::npos;
}

// Every line with a colon, its name pieces (split at "-") starting upper case, the
// rest of each byte kept; lines without a colon dropped.
void CheckNormalizeHeaderNames(Sv headers) {
  const Text result = NormalizeHeaderNames(headers);
  QV_FUZZ_CHECK(!HasZero(result));
  Text expected;
  for (const Text& line : SplitText(headers, "\r\n")) {
    const std::size_t colon = FirstCharByte(line, ':');
    if (colon == Sv::npos) continue;
    Text out = line;
    bool pieceStart = true;
    const std::vector<bool> starts = CharStartsFrom(line, 0);
    for (std::size_t i = 0; i < colon; ++i) {
      if (!starts[i]) continue;
      if (pieceStart && IsLowerLetter(line[i])) out[i] = static_cast<char>(line[i] - 0x20);
      pieceStart = line[i] == '-';
    }
    expected += out + "\r\n";
  }
  if (!expected.empty()) expected.resize(expected.size() - 2);
  QV_FUZZ_CHECK(result == expected);
}

void CheckUrlParts(Sv url) {
  const Text host = HostOfUrl(url, false);
  const Text hostAndPort = HostOfUrl(url, true);
  for (const Text* h : {&host, &hostAndPort}) {
    QV_FUZZ_CHECK(!HasZero(*h));
    QV_FUZZ_CHECK(ToLower(*h) == *h);
    QV_FUZZ_CHECK(!HasCharByte(*h, '/'));
    QV_FUZZ_CHECK(ToLower(url).find(*h) != Text::npos);
  }
  QV_FUZZ_CHECK(!HasCharByte(host, ':'));
  QV_FUZZ_CHECK(hostAndPort.starts_with(host));

  const int port = PortOfUrl(url);
  const std::size_t colon = LastCharByte(hostAndPort, ':');
  if (colon == Sv::npos) {
    const bool https = ToLower(LeftText(url, 5)) == "https";
    QV_FUZZ_CHECK(port == (https ? 443 : 80));
  } else {
    QV_FUZZ_CHECK(port == ToInteger(Sv(hostAndPort).substr(colon + 1)));
  }

  const Text path = PathOfUrl(url);
  QV_FUZZ_CHECK(!HasZero(path));
  QV_FUZZ_CHECK(path.starts_with("/"));
  QV_FUZZ_CHECK(path == "/" || url.ends_with(path));
}

// The members of a "; "-joined list, the last one kept even when empty.
TextArray Members(Sv list) { return list.empty() ? TextArray{} : SplitText(Text(list) + "; ", "; "); }

void CheckCollectCookies(Sv block) {
  const Text cookies = CollectCookies(block);
  QV_FUZZ_CHECK(!HasZero(cookies));
  TextArray expected;
  for (const Text& line : SplitText(block, "\r\n")) {
    // The name before the line's first ": " is exactly "Set-Cookie".
    if (!line.starts_with("Set-Cookie: ")) continue;
    const std::size_t semicolon = FirstCharByte(line, ';');
    if (semicolon != Sv::npos) {
      expected.push_back(TrimBoth(Sv(line).substr(11, semicolon - 11)));
    } else {
      expected.push_back(TrimBoth(ReplaceText(line, "Set-Cookie:", "", 1, -1, false)));
    }
  }
  if (cookies.empty()) {
    // No cookie, or one with an empty value.
    QV_FUZZ_CHECK(expected.empty() || expected == TextArray{Text()});
    return;
  }
  QV_FUZZ_CHECK(Members(cookies) == expected);
  for (const Text& value : expected) QV_FUZZ_CHECK(!HasCharByte(value, ';'));
}

Text Prepared(Sv list) {
  Text text = TrimBoth(list);
  if (text.ends_with(";")) text += " ";
  return text;
}

void CheckMergeCookies(Sv oldList, Sv newList) {
  Text cookies(oldList), newCookies(newList);
  const Text merged = MergeCookies(cookies, newCookies);
  QV_FUZZ_CHECK(!HasZero(merged));
  QV_FUZZ_CHECK(cookies == merged);
  QV_FUZZ_CHECK(newCookies == Prepared(newList));

  const TextArray olds = SplitText(Prepared(oldList), "; ");
  const TextArray news = SplitText(Prepared(newList), "; ");
  const TextArray result = Members(merged);
  std::map<Text, int> newNames, resultNames;
  for (const Text& m : news) ++newNames[CookieName(m)];
  for (const Text& m : result) {
    QV_FUZZ_CHECK(!m.ends_with("=deleted"));
    QV_FUZZ_CHECK(std::count(result.begin(), result.end(), m) == 1);
    ++resultNames[CookieName(m)];
  }
  // A name the reply set comes only from the reply; any other name at most once.
  for (const auto& [name, count] : resultNames) {
    auto set = newNames.find(name);
    QV_FUZZ_CHECK(count <= (set == newNames.end() ? 1 : set->second));
  }
  // Nothing else is lost: every reply cookie, and the first earlier cookie of each
  // name the reply did not set.
  auto kept = [&](const Text& m) { return std::find(result.begin(), result.end(), m) != result.end(); };
  for (const Text& m : news) {
    if (!m.empty() && !m.ends_with("=deleted")) QV_FUZZ_CHECK(kept(m));
  }
  std::map<Text, bool> seen;
  for (const Text& m : olds) {
    const Text name = CookieName(m);
    const bool first = !seen[name];
    seen[name] = true;
    if (first && !newNames.contains(name) && !m.empty() && !m.ends_with("=deleted")) {
      QV_FUZZ_CHECK(kept(m));
    }
  }
}

void CheckJoinDistinct(Sv text, Sv separator) {
  const Text joined = JoinDistinct(text, separator);
  QV_FUZZ_CHECK(!HasZero(joined));
  if (separator.empty()) {
    QV_FUZZ_CHECK(joined == text);
    return;
  }
  // No member twice, and every non-empty member of the text still there.
  const TextArray kept = SplitText(joined, separator);
  for (const Text& m : kept) QV_FUZZ_CHECK(std::count(kept.begin(), kept.end(), m) == 1);
  for (const Text& m : SplitText(text, separator)) {
    QV_FUZZ_CHECK(m.empty() || std::find(kept.begin(), kept.end(), m) != kept.end());
  }
  // Idempotent, but for an empty last member, which a second split drops.
  const Text again = JoinDistinct(joined, separator);
  QV_FUZZ_CHECK(again == joined || again + Text(separator) == joined);
}

void CheckSmallParts(Sv text) {
  const Text capital = CapitalizeFirst(text);
  QV_FUZZ_CHECK(capital.size() == text.size());
  if (!text.empty()) {
    QV_FUZZ_CHECK(Sv(capital).substr(1) == text.substr(1));
    QV_FUZZ_CHECK(!IsLowerLetter(capital[0]));
  }
  const std::size_t colon = FirstCharByte(text, ':');
  QV_FUZZ_CHECK(ValueAfterFirstColon(text) == (colon == Sv::npos ? Text() : TrimBoth(text.substr(colon + 1))));
  const Text name = CookieName(text);
  QV_FUZZ_CHECK(!HasCharByte(name, '=') && !HasZero(name));
}

void Run(const Input& in) {
  static const char* const kSeparators[] = {"; ", ",", "\r\n", "&", "ab"};
  const Sv first = in.Arg(0);
  const Sv second = in.Arg(1);
  switch (in.op % 6) {
    case 0: CheckNormalizeHeaderNames(first); break;
    case 1: CheckUrlParts(first); break;
    case 2: CheckCollectCookies(first); break;
    case 3: CheckMergeCookies(first, second); break;
    case 4: CheckJoinDistinct(first, in.Flag(0) ? second : Sv(kSeparators[in.flags % 5])); break;
    default: CheckSmallParts(first); break;
  }
}

}  // namespace
}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::Run(qv::fuzz::Decode(data, size));
  return 0;
}
