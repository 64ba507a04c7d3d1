// UTF-8 to code page 936 through UTF-16. Each buffer is sized by a counting call in
// the code page that fills it, so neither can come out short whatever the system
// code page is. Malformed UTF-8 becomes U+FFFD, and whatever 936 lacks (U+FFFD
// included) becomes its default character '?'.
#include <climits>
#include <string>

#include "platform/codepage.h"
#include "platform/win32/windows_include.h"

namespace qv {
namespace {

constexpr UINT kCodePage936 = 936;

}  // namespace

Text Utf8ToAnsi(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // The calls take int lengths; a page past 2 GiB is not a resolver page.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());

  int wideCount = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (wideCount <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideCount), L'\0');
  wideCount = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideCount);
  if (wideCount <= 0) return {};

  int ansiCount = ::WideCharToMultiByte(kCodePage936, 0, wide.data(), wideCount, nullptr, 0,
                                        nullptr, nullptr);
  if (ansiCount <= 0) return {};
  Text ansi(static_cast<std::size_t>(ansiCount), '\0');
  ansiCount = ::WideCharToMultiByte(kCodePage936, 0, wide.data(), wideCount, ansi.data(),
                                    ansiCount, nullptr, nullptr);
  if (ansiCount <= 0) return {};
  ansi.resize(static_cast<std::size_t>(ansiCount));
  return BytesToText(std::string_view(ansi));
}

}  // namespace qv
