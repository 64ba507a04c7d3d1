// What the desktop services hand on of a text a user copied, given here in UTF-8, so
// that the fakes are fed what the real services would give the logic.
#pragma once

#include <string_view>

#include "text/text.h"

namespace qv::testing {

// The clipboard's text as the services read it: the unseen marks dropped, the
// no-break space a space, then code page 936.
//   AsCopied("1Ab\u200Bc\u00A0d") == "1Abc d"
[[nodiscard]] Text AsCopied(std::string_view utf8);
// The link box's text after a paste of it: AsCopied with each line break (CR LF, CR
// or LF) one space, as a single-line box holds none.
//   AsPastedIntoLinkBox("a\r\nb\nc") == "a b c"
[[nodiscard]] Text AsPastedIntoLinkBox(std::string_view utf8);

}  // namespace qv::testing
