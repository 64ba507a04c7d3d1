#include "platform/win32/wide_text_win.h"

#include "platform/win32/windows_include.h"

namespace qv::win {

std::wstring ToUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  int size = ::MultiByteToWideChar(kTextCodePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(kTextCodePage, 0, text.data(), length, wide.data(), size);
  return wide;
}

Text FromUtf16(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  int size =
      ::WideCharToMultiByte(kTextCodePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  Text bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(kTextCodePage, 0, text.data(), length, bytes.data(), size, nullptr,
                        nullptr);
  return bytes;
}

}  // namespace qv::win
