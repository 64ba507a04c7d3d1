#include "fakes/pasted_text.h"

#include <cstdint>
#include <string>

#include "platform/codepage.h"
#include "text/unseen_marks.h"

namespace qv::testing {

Text AsCopied(std::string_view utf8) {
  std::string kept;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    if (code == kNoBreakSpace) {
      kept += ' ';
    } else if (!IsUnseenMark(code)) {
      kept.append(utf8.substr(i, length));
    }
    i += length;
  }
  return Utf8ToAnsi(kept);
}

Text AsPastedIntoLinkBox(std::string_view utf8) {
  const Text copied = AsCopied(utf8);
  // Line breaks are ASCII, which no double-byte character of 936 holds as its trail.
  Text joined;
  for (std::size_t i = 0; i < copied.size(); ++i) {
    if (copied[i] == '\r' || copied[i] == '\n') {
      joined += ' ';
      if (copied[i] == '\r' && i + 1 < copied.size() && copied[i + 1] == '\n') ++i;
    } else {
      joined += copied[i];
    }
  }
  return joined;
}

}  // namespace qv::testing
