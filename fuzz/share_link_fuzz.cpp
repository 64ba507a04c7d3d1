// ParseShareLink on its own, over one text (the first text of the input).
//
// Checks: a link's identifier is not empty and holds only [A-Za-z0-9_-]; its code is
// empty or one to four ASCII letters or digits; both come from the text (where no
// percent escape or entity was decoded, the identifier, or it without the init
// form's "1", stands in the text, and so does the code where no full-width letter
// was folded); a text without a share host in any case reads as no origin; and the
// reading does not change when "x " goes in front or a line break after the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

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

bool Same(const ParsedShareLink& a, const ParsedShareLink& b) { return a == b; }

void Check(Sv text) {
  const ParsedShareLink parsed = ParseShareLink(text);
  const bool decoded = text.find_first_of("%&") != Sv::npos;
  const std::string lower = Lower(text);
  if (!decoded && lower.find("pan.baidu.com") == std::string::npos &&
      lower.find("yun.baidu.com") == std::string::npos) {
    QV_FUZZ_CHECK(std::get_if<ShareLinkFailure>(&parsed) != nullptr &&
                  *std::get_if<ShareLinkFailure>(&parsed) == ShareLinkFailure::kNoOrigin);
  }
  if (const ShareLink* link = std::get_if<ShareLink>(&parsed)) {
    const Text& id = link->shareId;
    const Text& code = link->extractionCode;
    QV_FUZZ_CHECK(!id.empty());
    for (char c : id) QV_FUZZ_CHECK(IsAlnum(c) || c == '-' || c == '_');
    QV_FUZZ_CHECK(code.size() <= 4);
    for (char c : code) QV_FUZZ_CHECK(IsAlnum(c));
    if (!decoded) {
      QV_FUZZ_CHECK(text.find(id) != Sv::npos || (id[0] == '1' && text.find(Sv(id).substr(1)) != Sv::npos));
      if (text.find('\xA3') == Sv::npos) QV_FUZZ_CHECK(text.find(code) != Sv::npos);
    }
  }
  // ASCII in front keeps every character where it was; a line break after the text
  // ends it as the end did (a lone lead byte at the end would pair with it).
  QV_FUZZ_CHECK(Same(ParseShareLink("x " + Text(text)), parsed));
  if (text.empty() || static_cast<unsigned char>(text.back()) < 0x80) {
    QV_FUZZ_CHECK(Same(ParseShareLink(Text(text) + "\r\n"), parsed));
  }
}

}  // namespace
}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::Check(qv::fuzz::Decode(data, size).Arg(0));
  return 0;
}
