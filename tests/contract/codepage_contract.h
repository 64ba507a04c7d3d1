// What the resolution run relies on from the code-page conversion, one body for the
// native converter and the Windows one (under Wine, code page 936).
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/codepage.h"

namespace qv::contract {

TEST(CodePageContract, Utf8ToAnsiGivesCodePage936) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view utf8;
    Text ansi;
  } rows[] = {
      {""sv, ""},
      {"http://127.0.0.1/?a=1&b=2"sv, "http://127.0.0.1/?a=1&b=2"},
      {"\xE4\xB8\xAD\xE6\x96\x87"sv, "\xD6\xD0\xCE\xC4"},                // 中文
      {"\xE2\x80\xA6\xE2\x80\x94\xC2\xB7"sv, "\xA1\xAD\xA1\xAA\xA1\xA4"},  // …—·
      {"\xE2\x82\xAC"sv, "\x80"},                                        // € is 0x80 in 936
      {"\xEF\xBC\x9A"sv, "\xA3\xBA"},                                    // full-width colon
      // Lacking in 936: the default character, once per UTF-16 unit.
      {"a\xE2\x84\xA2z"sv, "a?z"},                                      // ™
      {"\xF0\x9F\x98\x80"sv, "??"},                                     // an emoji, two units
      // The conversion ends at the first zero byte.
      {"ab\0cd"sv, "ab"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Utf8ToAnsi(row.utf8), row.ansi) << ::testing::PrintToString(std::string(row.utf8));
  }
}

// Malformed input becomes the default character, as U+FFFD is lacking in 936; how
// many of them a bad sequence gives is the converter's own (the native one's rows are
// in its own test), and the text around it comes through.
TEST(CodePageContract, MalformedUtf8BecomesDefaultCharacters) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view utf8;
    Text before, after;
  } rows[] = {
      {"a\xFF" "b"sv, "a", "b"},  // a lone byte
      {"a\xE4\xB8"sv, "a", ""},  // a sequence cut short
      {"\x80\x80z"sv, "", "z"},  // continuation bytes alone
  };
  for (const auto& row : rows) {
    const Text ansi = Utf8ToAnsi(row.utf8);
    SCOPED_TRACE(::testing::PrintToString(std::string(row.utf8)) + " gave " + ansi);
    ASSERT_GT(ansi.size(), row.before.size() + row.after.size());
    EXPECT_TRUE(ansi.starts_with(row.before));
    EXPECT_TRUE(ansi.ends_with(row.after));
    EXPECT_EQ(ansi.substr(row.before.size(), ansi.size() - row.before.size() - row.after.size())
                  .find_first_not_of('?'),
              Text::npos);
  }
}

}  // namespace qv::contract
