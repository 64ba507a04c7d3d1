#include "platform/win32/wide_text_win.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win32/windows_include.h"
#include "text/unseen_marks.h"

namespace qv::win {
namespace {

// UTF-16 units converted per call; the bytes of one slice stay in the caches.
constexpr std::size_t kSlice = 16384;
// A unit of UTF-16 becomes at most two bytes of 936, a double-byte character.
constexpr std::size_t kSliceBytes = 2 * kSlice;

// Index of the first zero unit, or the length. Four units a step: clipboard texts
// can be long, and the library's wide search goes one unit at a time.
std::size_t FirstZero(std::wstring_view text) {
  constexpr std::uint64_t kOnes = 0x0001000100010001ull;
  constexpr std::uint64_t kHighs = 0x8000800080008000ull;
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (((word - kOnes) & ~word & kHighs) != 0) break;
  }
  while (i < text.size() && text[i] != L'\0') ++i;
  return i;
}

// Appends the slice as 936; false when the system cannot convert it.
bool AppendSlice(std::wstring_view slice, Text& out) {
  const int length = static_cast<int>(slice.size());
  char bytes[kSliceBytes];
  int written = ::WideCharToMultiByte(kTextCodePage, 0, slice.data(), length, bytes,
                                      static_cast<int>(sizeof bytes), nullptr, nullptr);
  if (written > 0) {
    out.append(bytes, static_cast<std::size_t>(written));
    return true;
  }
  // Only a converter writing more than two bytes a unit gets here: ask it how many.
  const int size =
      ::WideCharToMultiByte(kTextCodePage, 0, slice.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(size));
  written = ::WideCharToMultiByte(kTextCodePage, 0, slice.data(), length, out.data() + at, size,
                                  nullptr, nullptr);
  out.resize(at + static_cast<std::size_t>(std::max(written, 0)));
  return written > 0;
}

bool IsMarkOrNoBreakSpace(wchar_t c) {
  const auto u = static_cast<char32_t>(c);
  return IsUnseenMark(u) | (u == kNoBreakSpace);
}

// The text up to its first zero, converted slice by slice through append (one
// conversion pass, not a counting pass over the whole text first); a surrogate pair
// stays in one slice. Empty when a slice cannot be converted.
template <typename Append>
Text ConvertInSlices(std::wstring_view text, Append append) {
  text = text.substr(0, FirstZero(text));
  if (text.empty()) return {};
  // Room for the longest result, so the block never moves; pages past the end of
  // the actual result are never touched.
  Text bytes;
  bytes.reserve(kSliceBytes / kSlice * text.size());
  while (!text.empty()) {
    std::size_t count = std::min(kSlice, text.size());
    if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
    if (!append(text.substr(0, count), bytes)) return {};
    text.remove_prefix(count);
  }
  return bytes;
}

}  // namespace


std::wstring ToUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  int size = ::MultiByteToWideChar(kTextCodePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(kTextCodePage, 0, text.data(), length, wide.data(), size);
  return wide;
}

Text FromUtf16(std::wstring_view text) { return ConvertInSlices(text, AppendSlice); }

Text FromPastedUtf16(std::wstring_view text) {
  // Marks are rare: each slice is looked at while it is in the caches, and only one that
  // holds some is copied without them.
  return ConvertInSlices(text, [](std::wstring_view slice, Text& out) {
    std::size_t marks = 0;
    for (wchar_t c : slice) marks += IsMarkOrNoBreakSpace(c);
    if (marks == 0) return AppendSlice(slice, out);
    wchar_t kept[kSlice];
    std::size_t count = 0;
    for (wchar_t c : slice) {
      if (c == kNoBreakSpace) {
        kept[count++] = L' ';
      } else if (!IsMarkOrNoBreakSpace(c)) {
        kept[count++] = c;
      }
    }
    return count == 0 || AppendSlice(std::wstring_view(kept, count), out);
  });
}

}  // namespace qv::win
