// The 936 side of the W functions, against the system's converter called once over
// the whole text.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/wide_text_win.h"
#include "platform/win32/windows_include.h"

namespace qv::wintest {
namespace {

using win::FromUtf16;

std::string WholeConversion(const std::wstring& text) {
  const int length = static_cast<int>(text.size());
  const int size = ::WideCharToMultiByte(936, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(936, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// Long texts are converted piece by piece: characters of one and two bytes, pairs of
// surrogates (which 936 lacks) and lone ones must come out as from a single call,
// wherever the pieces end.
TEST(FromUtf16, ALongTextComesOutAsFromOneConversion) {
  const std::wstring units[] = {L"a", L"链", L"\U0001F600", L"\xD800", L"：", L"\r\n"};
  for (std::size_t offset = 0; offset < 3; ++offset) {
    std::wstring text(offset, L'x');
    for (std::size_t i = 0; text.size() < 200000; ++i) text += units[(i * 7 + i / 5) % std::size(units)];
    EXPECT_EQ(FromUtf16(text), WholeConversion(text)) << "offset " << offset;
  }
}

TEST(FromUtf16, StopsAtTheFirstZero) {
  std::wstring text(100000, L'中');
  text[70001] = L'\0';
  const Text bytes = FromUtf16(text);
  EXPECT_EQ(bytes, WholeConversion(text.substr(0, 70001)));
  EXPECT_EQ(FromUtf16(std::wstring(L"ab\0cd", 5)), "ab");
  EXPECT_EQ(FromUtf16(std::wstring(L"\0", 1)), "");
  EXPECT_EQ(FromUtf16(L""), "");
}

// Pasted texts lose what 936 would turn into '?' inside a link, and nothing else.
TEST(FromPastedUtf16, DropsTheUnseenMarksAndReadsNoBreakSpacesAsSpaces) {
  struct Row {
    std::wstring pasted;
    std::wstring kept;
  };
  const Row rows[] = {
      {L"1Ab\u200Bcd", L"1Abcd"},  // zero-width space
      {L"\uFEFF\u200C\u200D\u2060x", L"x"},  // byte order mark, non-joiner, joiner, word joiner
      {L"\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069y", L"y"},
      {L"\u63D0\u53D6\u7801\u00A0k3m9", L"\u63D0\u53D6\u7801 k3m9"},
      // Neighbours of the ranges stay as 936 has them.
      {L"\u200A\u2010\u2030\u3000\u00B7", L"\u200A\u2010\u2030\u3000\u00B7"},
      {L"", L""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(win::FromPastedUtf16(row.pasted), FromUtf16(row.kept)) << ::testing::PrintToString(row.kept);
  }
}

// Long pastes are looked at slice by slice: marks anywhere, a stretch of nothing but
// marks longer than a slice, and a surrogate pair beside them come out as from the
// short rule applied to the whole text.
TEST(FromPastedUtf16, ALongPasteLosesItsMarksWhereverTheSlicesEnd) {
  std::wstring pasted;
  std::wstring kept;
  const std::wstring units[] = {L"a", L"\u94FE", L"\u200B", L"\U0001F600", L"\u00A0", L"\r\n"};
  for (std::size_t i = 0; pasted.size() < 100000; ++i) {
    const std::wstring& unit = units[(i * 7 + i / 3) % std::size(units)];
    pasted += unit;
    kept += unit == L"\u200B" ? L"" : unit == L"\u00A0" ? L" " : unit;
    if (i == 2000) {
      pasted += std::wstring(40000, L'\uFEFF');
    }
  }
  EXPECT_EQ(win::FromPastedUtf16(pasted), FromUtf16(kept));
}

}  // namespace
}  // namespace qv::wintest
