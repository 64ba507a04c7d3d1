// Code-page conversion. Windows: MultiByteToWideChar/WideCharToMultiByte; natively:
// iconv, so the logic is tested against a real converter.
#pragma once

#include <string_view>

#include "text/text.h"

namespace qv {

// The UTF-8 bytes of the text as code page 936; characters 936 lacks become the
// converter's default character. Empty in, empty out.
[[nodiscard]] Text Utf8ToAnsi(std::string_view text);

}  // namespace qv
