// The native stand-in converter on malformed UTF-8: one default character for each
// bad part. The Windows converter is held only to what the contract asks.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/codepage.h"

namespace qv {
namespace {

TEST(NativeCodePage, EachBadPartOfMalformedUtf8IsOneDefaultCharacter) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view utf8;
    Text ansi;
  } rows[] = {
      {"a\xFF" "b"sv, "a?b"},
      {"a\xE4\xB8"sv, "a?"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Utf8ToAnsi(row.utf8), row.ansi) << ::testing::PrintToString(std::string(row.utf8));
  }
}

}  // namespace
}  // namespace qv
