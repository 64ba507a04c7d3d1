// ParseShareLinks and ParseShareLink on their own, over one text (the first text of
// the input).
//
// Checks, for every link: its identifier is not empty, holds only [A-Za-z0-9_-] and
// has at most 64 bytes (65 with the init form's "1"); its code is empty or one to
// four ASCII letters or digits; both come from the text (where no percent escape or
// entity was decoded, the identifier, or it without the init form's "1", stands in
// the text, or in it without its spaces, tabs and line breaks where a chat program's
// wrap was joined, and so does the code where no full-width letter was folded).
// ParseShareLink reads the first of the links, or a failure when there is none; a
// text without a share host in any case reads as no origin and no links; and neither
// reading changes when "x " goes in front or a line break after the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "links/links.h"
#include "text/text.h"

namespace qv::fuzz {
namespace {

using Sv = std::string_view;

bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string Lower(Sv text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The text without spaces, tabs and line breaks: where the pieces of a wrapped
// identifier stand side by side.
std::string Unwrapped(Sv text) {
  std::string joined;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') joined += c;
  }
  return joined;
}

void CheckLink(Sv text, const ShareLink& link, bool decoded) {
  const Text& id = link.shareId;
  const Text& code = link.extractionCode;
  QV_FUZZ_CHECK(!id.empty() && id.size() <= static_cast<std::size_t>(kLongestShareId) + 1);
  for (char c : id) QV_FUZZ_CHECK(IsAlnum(c) || c == '-' || c == '_');
  QV_FUZZ_CHECK(code.size() <= 4);
  for (char c : code) QV_FUZZ_CHECK(IsAlnum(c));
  if (!decoded) {
    const auto standsIn = [&](Sv where) {
      return where.find(id) != Sv::npos || (id[0] == '1' && where.find(Sv(id).substr(1)) != Sv::npos);
    };
    QV_FUZZ_CHECK(standsIn(text) || standsIn(Unwrapped(text)));
    if (text.find('\xA3') == Sv::npos) QV_FUZZ_CHECK(text.find(code) != Sv::npos);
  }
}

void Check(Sv text) {
  const ParsedShareLink parsed = ParseShareLink(text);
  const std::vector<ShareLink> links = ParseShareLinks(text);
  const bool decoded = text.find_first_of("%&") != Sv::npos;
  const std::string lower = Lower(text);
  if (!decoded && lower.find("pan.baidu.com") == std::string::npos &&
      lower.find("yun.baidu.com") == std::string::npos) {
    QV_FUZZ_CHECK(std::get_if<ShareLinkFailure>(&parsed) != nullptr &&
                  *std::get_if<ShareLinkFailure>(&parsed) == ShareLinkFailure::kNoOrigin);
    QV_FUZZ_CHECK(links.empty());
  }
  // The one-link reading is the first of all.
  if (const ShareLink* link = std::get_if<ShareLink>(&parsed)) {
    QV_FUZZ_CHECK(!links.empty() && links.front() == *link);
  } else {
    QV_FUZZ_CHECK(links.empty());
  }
  for (const ShareLink& link : links) CheckLink(text, link, decoded);
  // ASCII in front keeps every character where it was; a line break after the text
  // ends it as the end did (a lone lead byte at the end would pair with it).
  QV_FUZZ_CHECK(ParseShareLink("x " + Text(text)) == parsed);
  QV_FUZZ_CHECK(ParseShareLinks("x " + Text(text)) == links);
  if (text.empty() || static_cast<unsigned char>(text.back()) < 0x80) {
    QV_FUZZ_CHECK(ParseShareLink(Text(text) + "\r\n") == parsed);
    QV_FUZZ_CHECK(ParseShareLinks(Text(text) + "\r\n") == links);
  }
}

}  // namespace
}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::Check(qv::fuzz::Decode(data, size).Arg(0));
  return 0;
}
