// Text (code page 936 bytes) to and from UTF-16 for the W functions, whatever the
// system's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace qv::win {

inline constexpr unsigned kTextCodePage = 936;

// A lone lead byte at the end becomes the converter's default character.
[[nodiscard]] std::wstring ToUtf16(std::string_view text);
// Stops at the first zero; characters 936 lacks become "?".
[[nodiscard]] Text FromUtf16(std::wstring_view text);
// FromUtf16 of what a user pasted: the marks that copies carry unseen (zero-width
// spaces and joiners, the byte order mark, bidirectional marks) dropped and the
// no-break space as a space. 936 has none of them: they would arrive as '?' inside
// a link.                             FromPastedUtf16(L"1Ab\u200Bc") == "1Abc"
[[nodiscard]] Text FromPastedUtf16(std::wstring_view text);

}  // namespace qv::win
