#include "text/text.h"

#include "support/text_models.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

// Byte-exact spellings of the double-byte characters the tables lean on. "\xB0\x41"
// is a GBK character whose second byte is the letter A.
constexpr const char* kLeadA = "\xB0\x41";     // second byte 0x41 'A'
constexpr const char* kLeadLowA = "\xB0\x61";  // second byte 0x61 'a'
constexpr const char* kIdeoSpace = "\xA1\xA1";

std::string Hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x21 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

TEST(TextArrayTest, MemberOutsideOneToCountIsEmpty) {
  const TextArray array = {"a", "b"};
  struct Row {
    int n;
    Text expected;
  } rows[] = {{1, "a"}, {2, "b"}, {0, ""}, {3, ""}, {-1, ""}};
  for (const Row& row : rows) {
    EXPECT_EQ(Member(array, row.n), row.expected) << "n=" << row.n;
  }
  EXPECT_EQ(Member({}, 1), "");
}

TEST(TextTest, LeftAndRightCountBytes) {
  struct Row {
    std::string_view text;
    int n;
    Text left;
    Text right;
  } rows[] = {
      {"abc", 0, "", ""},
      {"abc", -1, "", ""},
      {"abc", 2, "ab", "bc"},
      {"abc", 3, "abc", "abc"},
      {"abc", 5, "abc", "abc"},
      {"", 1, "", ""},
      // Byte counts split a double-byte character.
      {"\xB0\xA1x", 1, "\xB0", "x"},
      {"x\xB0\xA1", 2, "x\xB0", "\xB0\xA1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Hex(row.text) + " n=" + std::to_string(row.n));
    EXPECT_EQ(TextLength(row.text), static_cast<int>(row.text.size()));
    EXPECT_EQ(LeftText(row.text, row.n), row.left);
    EXPECT_EQ(RightText(row.text, row.n), row.right);
  }
}

TEST(TextTest, MidTextRejectsStartBelowOneWhileBytesMidReadsFromFirstByte) {
  const Bytes six = TextToBytes("abcdef");
  struct Row {
    int start;
    int n;
    Text mid;
    Text bytesMid;
  } rows[] = {
      {0, 2, "", "ab"},
      {-3, 2, "", "ab"},
      {1, 2, "ab", "ab"},
      {5, 10, "ef", "ef"},
      {6, 1, "f", "f"},
      {7, 1, "", ""},
      {2, 0, "", ""},
      {2, -1, "", ""},
      {2147483647, 1, "", ""},
      {1, 2147483647, "abcdef", "abcdef"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("start=" + std::to_string(row.start) + " n=" + std::to_string(row.n));
    EXPECT_EQ(MidText("abcdef", row.start, row.n), row.mid);
    EXPECT_EQ(BytesToText(BytesMid(six, row.start, row.n)), row.bytesMid);
  }
}

TEST(TextTest, CharCodeIsSignedByteAndCharFromCodeKeepsLowEightBits) {
  struct CodeRow {
    std::string_view text;
    int position;
    int expected;
  } codes[] = {
      {"\xB0\xA1", 1, -80}, {"\xB0\xA1", 2, -95}, {"abc", 1, 97}, {"abc", 3, 99},
      {"abc", 4, 0},        {"abc", 0, 0},        {"abc", -1, 0}, {"", 1, 0},
      {"\xFF", 1, -1},      {"\x7F", 1, 127},
  };
  for (const CodeRow& row : codes) {
    EXPECT_EQ(CharCode(row.text, row.position), row.expected)
        << Hex(row.text) << " @" << row.position;
  }
  EXPECT_EQ(CharCode("\xB0" "abc"), -80);

  struct FromRow {
    int code;
    Text expected;
  } froms[] = {
      {10, "\n"}, {0, ""}, {321, "A"}, {256, ""}, {-80, "\xB0"}, {0xB0, "\xB0"}, {-1, "\xFF"},
  };
  for (const FromRow& row : froms) {
    EXPECT_EQ(CharFromCode(row.code), row.expected) << row.code;
  }
}

struct FindRow {
  std::string text;
  std::string sub;
  int start;
  bool ignoreCase;
  int expected;
};

TEST(TextTest, FindTextRegionAndEmptySub) {
  const FindRow rows[] = {
      {"abcabc", "bc", 1, false, 2},
      {"abcabc", "bc", 3, false, 5},
      {"abcabc", "bc", 5, false, 5},
      {"abcabc", "bc", 6, false, -1},
      {"abcabc", "bc", 7, false, -1},
      {"abcabc", "bc", 0, false, 2},
      {"abcabc", "bc", -5, false, 2},
      {"abcabc", "abcabcx", 1, false, -1},
      {"abc", "", 1, false, 1},
      {"abc", "", 3, false, 1},  // 1 whatever the start
      {"abc", "", 4, false, -1},
      {"", "", 1, false, -1},
      {"", "a", 1, false, -1},
      {"aaa", "aa", 2, false, 2},
      {"ABC", "bc", 1, true, 2},
      {"ABC", "bc", 1, false, -1},
      {"xAbC", "aBc", 1, true, 2},
  };
  for (const FindRow& row : rows) {
    EXPECT_EQ(FindText(row.text, row.sub, row.start, row.ignoreCase), row.expected)
        << Hex(row.text) << " / " << Hex(row.sub) << " from " << row.start;
  }
}

TEST(TextTest, FindTextNeverMatchesInsideDoubleByteCharacter) {
  const std::string leadA = kLeadA;
  const FindRow rows[] = {
      {leadA, "A", 1, false, -1},
      {leadA, "a", 1, true, -1},
      {leadA + "A", "A", 1, false, 3},
      {"\xB0\xB0\xB0" "A", "A", 1, false, -1},  // B0 B0 | B0 41
      {"\xB0\xB0" "A", "A", 1, false, 3},
      {"x" + leadA + "A", "A", 1, false, 4},
      // The walk begins at the start given, even inside a character.
      {leadA, "A", 2, false, 2},
      {"\xB0\xB0\xB0" "A", "A", 2, false, 4},
      // A lead byte without its second byte is still a character start.
      {"a\xB0", "\xB0", 1, false, 2},
      {"\xB0\x41\xB0\x41", "\x41\xB0", 1, false, -1},
  };
  for (const FindRow& row : rows) {
    EXPECT_EQ(FindText(row.text, row.sub, row.start, row.ignoreCase), row.expected)
        << Hex(row.text) << " / " << Hex(row.sub) << " from " << row.start;
  }
}

TEST(TextTest, IgnoreCaseLeavesDoubleByteCharactersExact) {
  const std::string leadA = kLeadA;
  const std::string leadLowA = kLeadLowA;
  const FindRow rows[] = {
      {leadA, leadLowA, 1, true, -1},
      {leadA, leadA, 1, true, 1},
      {"x" + leadA + "Y", leadA + "y", 1, true, 2},
      {"x" + leadLowA + "Y", leadA + "y", 1, true, -1},
      // Full-width letters have no case.
      {"\xA3\xC1", "\xA3\xE1", 1, true, -1},
  };
  for (const FindRow& row : rows) {
    EXPECT_EQ(FindText(row.text, row.sub, row.start, row.ignoreCase), row.expected)
        << Hex(row.text) << " / " << Hex(row.sub);
  }
  EXPECT_EQ(ReplaceText("a" + leadLowA + "A" + leadA, leadA, "-", 1, -1, false),
            "a" + leadLowA + "A-");
}

TEST(TextTest, FindTextReverseLooksWhollyBeforeStart) {
  const std::string leadA = kLeadA;
  const FindRow rows[] = {
      {"a.b.c", ".", 4, false, 2},
      {"a.b.c", ".", 2, false, -1},
      {"a.b.c", ".", 5, false, 4},
      {"a.b.c", ".", 1, false, -1},
      {"a.b.c", ".", 0, false, -1},
      {"a.b.c", ".", 100, false, 4},
      {"aaa", "aa", 4, false, 2},
      {"aaa", "aa", 3, false, 1},  // the one at 2 would reach byte 3
      {"abc", "", 2, false, 1},
      {"abc", "", 1, false, -1},
      {"ABCabc", "bc", 7, true, 5},
      {"ABCabc", "bc", 5, true, 2},
      {"A" + leadA, "A", 4, false, 1},
      {"A" + leadA + "A", "A", 5, false, 4},
  };
  for (const FindRow& row : rows) {
    EXPECT_EQ(FindTextReverse(row.text, row.sub, row.start, row.ignoreCase), row.expected)
        << Hex(row.text) << " / " << Hex(row.sub) << " before " << row.start;
  }

  struct WholeRow {
    std::string_view text;
    std::string_view sub;
    int expected;
  } whole[] = {
      {"a.b.c", ".", 4}, {"aaa", "aa", 2}, {"abc", "", 1}, {"", "", -1},
      {"abc", "x", -1},  {leadA, "A", -1}, {"ABC", "c", -1},
  };
  for (const WholeRow& row : whole) {
    EXPECT_EQ(FindTextReverse(row.text, row.sub), row.expected)
        << Hex(row.text) << " / " << Hex(row.sub);
  }
  // Walking back from each find gives the occurrences before it.
  EXPECT_EQ(FindTextReverse("a.b.c.d", ".", FindTextReverse("a.b.c.d", ".")), 4);
}

TEST(TextTest, FindFromIsByteWiseAndRejectsStartsOutsideText) {
  const std::string leadA = kLeadA;
  const FindRow rows[] = {
      {"abcabc", "c", 4, false, 6},
      {"abcabc", "c", 1, false, 3},
      {"abcabc", "c", 0, false, 3},
      {"abcabc", "c", 6, false, 6},
      {"abcabc", "c", 7, false, -1},
      {"abcabc", "c", -1, false, -1},
      {"abcabc", "c", -2147483647 - 1, false, -1},
      {"abcabc", "c", 2147483647, false, -1},
      {"abc", "", 1, false, -1},
      {"", "a", 1, false, -1},
      {"", "", 0, false, -1},
      {leadA, "A", 1, false, 2},  // inside a double-byte character
      {"ABC", "bc", 1, true, 2},
      {"ABC", "bc", 1, false, -1},
      // Lower-casing reaches second bytes too.
      {leadA, kLeadLowA, 1, true, 1},
      {kLeadLowA, "A", 1, true, 2},
      {"aaab", "aab", 1, false, 2},
  };
  for (const FindRow& row : rows) {
    EXPECT_EQ(FindFrom(row.text, row.sub, row.start, row.ignoreCase), row.expected)
        << Hex(row.text) << " / " << Hex(row.sub) << " from " << row.start;
  }
}

TEST(TextTest, CaseMappingTouchesOnlyOneByteAsciiLetters) {
  struct Row {
    std::string_view text;
    Text upper;
    Text lower;
  } rows[] = {
      {"aZ09-", "AZ09-", "az09-"},
      {"", "", ""},
      {"\xA3\xE1\xA3\xC1", "\xA3\xE1\xA3\xC1", "\xA3\xE1\xA3\xC1"},  // full-width a, A
      {"\xB0\x61" "b", "\xB0\x61" "B", "\xB0\x61" "b"},
      {"\xB0\x41" "B", "\xB0\x41" "B", "\xB0\x41" "b"},
      {"x\xB0", "X\xB0", "x\xB0"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ToUpper(row.text), row.upper) << Hex(row.text);
    EXPECT_EQ(ToLower(row.text), row.lower) << Hex(row.text);
  }
}

TEST(TextTest, ToIntegerFoldsFullWidthAndWrapsAround) {
  struct Row {
    std::string_view text;
    std::int32_t expected;
  } rows[] = {
      {"  -12ab", -12},
      {"１２３", 123},
      {"－４５", -45},
      {"　7", 7},
      {"\xA1\xA1\xA1\xA1" "+8", 8},
      {"\t\r\n\v\f9", 9},
      {"x1", 0},
      {"", 0},
      {"-", 0},
      {"+-3", 0},
      {"4294967297", 1},
      {"2147483648", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"4294967295", -1},
      {"12 3", 12},
      {"1２3", 123},
      {"\xB0\x31", 0},  // 0x31 here is a second byte, not a digit
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ToInteger(row.text), row.expected) << Hex(row.text);
  }
}

TEST(TextTest, TrimBothRemovesSpacesAndIdeographicSpacesAtEnds) {
  const std::string ideo = kIdeoSpace;
  struct Row {
    std::string text;
    Text expected;
  } rows[] = {
      {" " + ideo + "a b" + ideo + "c " + ideo + " ", "a b" + ideo + "c"},
      {"\ta\n", "\ta\n"},
      {" \ta\n ", "\ta\n"},
      {"   ", ""},
      {ideo + " " + ideo, ""},
      {"", ""},
      {"ab", "ab"},
      // A dangling lead byte alone is cut, the blanks before it stay.
      {"ab \xB0", "ab "},
      {"\xB0", ""},
      {"  \xA1", ""},
      // A1 A1 only counts when it is a character of its own.
      {"x\xB0\xA1\xA1", "x\xB0\xA1"},
      {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TrimBoth(row.text), row.expected) << Hex(row.text);
  }
}

TEST(TextTest, ReplaceTextRules) {
  struct Row {
    std::string text;
    std::string_view search;
    std::string_view replacement;
    int start;
    int count;
    bool caseSensitive;
    Text expected;
  } rows[] = {
      {"aXbxc", "x", "-", 1, -1, false, "a-b-c"},
      {"aXbxc", "x", "-", 1, -1, true, "aXb-c"},
      {"aXbxc", "x", "-", 1, 1, false, "a-bxc"},
      {"aXbxc", "x", "-", 1, 0, false, "aXbxc"},
      {"xxbxc", "x", "-", 3, -1, true, "xxb-c"},
      {"xxbxc", "x", "-", 0, -1, true, "--b-c"},
      {"xxbxc", "x", "-", -4, -1, true, "--b-c"},
      {"xxbxc", "x", "-", 6, -1, true, "xxbxc"},
      {"xxbxc", "", "-", 1, -1, true, "xxbxc"},
      {"", "x", "-", 1, -1, true, ""},
      {"abc", "b", "", 1, -1, true, "ac"},
      // Matches never overlap and the replacement is not searched again.
      {"aaaa", "aa", "b", 1, -1, true, "bb"},
      {"aaa", "aa", "b", 1, -1, true, "ba"},
      {"ab", "a", "aa", 1, -1, true, "aab"},
      {"abab", "ab", "b", 1, -1, true, "bb"},
      {"x", "x", "xx", 1, 3, true, "xx"},
      // Second bytes of double-byte characters are never matched.
      {std::string(kLeadA) + "A", "A", "-", 1, -1, true, std::string(kLeadA) + "-"},
      {std::string(kLeadA) + "a", "a", "-", 1, -1, false, std::string(kLeadA) + "-"},
      {"\xB0\xB0\xB0" "A", "\xB0" "A", "-", 1, -1, true, "\xB0\xB0-"},
      {"x\xB0\xB0" "A", "\xB0" "A", "-", 1, -1, true, "x\xB0\xB0" "A"},
      {"A\xB0", "\xB0", "-", 1, -1, true, "A-"},
      {"aXbxc", "x", "-", 1, 5, false, "a-b-c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Hex(row.text) + " / " + Hex(row.search) + " start=" + std::to_string(row.start) +
                 " count=" + std::to_string(row.count));
    EXPECT_EQ(ReplaceText(row.text, row.search, row.replacement, row.start, row.count,
                          row.caseSensitive),
              row.expected);
  }
}

// ReplaceMany takes its pairs as a braced list; this spells a row's pairs as one.
Text ReplaceManyOf(std::string_view text, const std::vector<Replacement>& p,
                   ReplaceManyOptions options) {
  switch (p.size()) {
    case 1: return ReplaceMany(text, {p[0]}, options);
    case 2: return ReplaceMany(text, {p[0], p[1]}, options);
    case 3: return ReplaceMany(text, {p[0], p[1], p[2]}, options);
    case 6: return ReplaceMany(text, {p[0], p[1], p[2], p[3], p[4], p[5]}, options);
    default: ADD_FAILURE() << "no spelling for " << p.size() << " pairs"; return Text();
  }
}

TEST(TextTest, ReplaceManyChainsPairsThroughEachOthersOutput) {
  struct Row {
    std::string_view text;
    std::vector<Replacement> pairs;
    ReplaceManyOptions options;
    Text expected;
  } rows[] = {
      {"a b c", {{" ", ""}}, {}, "abc"},
      {"AxA", {{"a", "b"}}, {}, "bxb"},  // letters match ignoring case by default
      {"AxA", {{"a", "b"}}, {-1, 1, true}, "AxA"},
      {"abc", {{"a", "b"}, {"b", "c"}}, {}, "ccc"},
      {"abc", {{"b", "c"}, {"a", "b"}}, {}, "bcc"},
      {"密 码：1234", {{" ", ""}, {"：", ":"}, {"密码", "提取码"}}, {}, "提取码:1234"},
      {"aaaa", {{"a", "b"}}, {2, 1, false}, "bbaa"},
      {"aaaa", {{"a", "b"}}, {-1, 3, false}, "aabb"},
      {"aaaa", {{"a", "b"}}, {-1, 0, false}, "bbbb"},  // start 0 counts as 1
      {"abc", {{"", "x"}, {"c", "d"}}, {}, "abd"},
      // The sixth pair is ignored.
      {"1", {{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "5"}, {"5", "6"}, {"6", "7"}}, {}, "6"},
      {"", {{"a", "b"}}, {}, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReplaceManyOf(row.text, row.pairs, row.options), row.expected) << Hex(row.text);
  }
}

TEST(TextTest, SplitTextMembersAndLimit) {
  struct Row {
    std::string text;
    std::string_view delimiter;
    int limit;
    TextArray expected;
  } rows[] = {
      {"a,,b", ",", kNoLimit, {"a", "", "b"}},
      {",a", ",", kNoLimit, {"", "a"}},
      {"a,", ",", kNoLimit, {"a"}},
      {"a,,", ",", kNoLimit, {"a", ""}},
      {",", ",", kNoLimit, {""}},
      {"a,b,c", ",", 2, {"a", "b"}},
      {"a,b", ",", 2, {"a", "b"}},
      {"a,b", ",", 1, {"a"}},
      {"a,b", ",", -1, {}},
      {"a,b", ",", 0, {}},
      {"", ",", kNoLimit, {}},
      {"abc", "", kNoLimit, {"abc"}},
      {"abc", "", 0, {}},
      {"a::b:::c", "::", kNoLimit, {"a", "b", ":c"}},
      {"aXbxc", "x", kNoLimit, {"aXb", "c"}},  // case always matters
      {std::string(kLeadA) + "A" + kLeadA, "A", kNoLimit, {kLeadA, kLeadA}},
      {"提取码:abcd", "提取码:", kNoLimit, {"", "abcd"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SplitText(row.text, row.delimiter, row.limit), row.expected)
        << Hex(row.text) << " / " << Hex(row.delimiter) << " limit " << row.limit;
  }
  EXPECT_EQ(SplitText("a,b"), (TextArray{"a", "b"}));
}

TEST(TextTest, SplitNonEmptyDropsEmptyPiecesAndEmptiesOutput) {
  struct Row {
    std::string_view text;
    std::string_view delimiter;
    int limit;
    TextArray expected;
  } rows[] = {
      {"x,,y,", "", 0, {"x", "y"}},
      {",,", ",", 0, {}},
      {"a;b;;c", ";", 0, {"a", "b", "c"}},
      {"a;;b;c", ";", 2, {"a"}},  // the limit counts pieces before dropping empty ones
      {"a;b", ";", -1, {}},
      {"", ";", 0, {}},
  };
  for (const Row& row : rows) {
    TextArray members = {"stale"};
    EXPECT_EQ(SplitNonEmpty(row.text, row.delimiter, members, row.limit),
              static_cast<int>(row.expected.size()))
        << Hex(row.text);
    EXPECT_EQ(members, row.expected) << Hex(row.text);
  }
}

TEST(TextTest, TextBetweenTakesBytesStrictlyBetweenMarkers) {
  struct Row {
    std::string_view text;
    std::string_view startMarker;
    std::string_view endMarker;
    int start;
    bool ignoreCase;
    Text expected;
  } rows[] = {
      {"k=\"v\"", "#引号", "#引号", 1, false, "v"},
      {"a=\"x\" b=\"y\"", "b=#引号", "#引号", 1, false, "y"},
      {"<b>x</b>", "<b>", "</b>", 1, false, "x"},
      {"<b></b>", "<b>", "</b>", 1, false, ""},
      {"<b>x", "<b>", "</b>", 1, false, ""},
      {"x</b>", "<b>", "</b>", 1, false, ""},
      {"</b>x<b>", "<b>", "</b>", 1, false, ""},  // end marker only before the start
      {"<b>1</b><b>2</b>", "<b>", "</b>", 2, false, "2"},
      {"<b>1</b>", "<b>", "</b>", -3, false, "1"},
      {"<B>1</B>", "<b>", "</b>", 1, true, "1"},
      {"<B>1</B>", "<b>", "</b>", 1, false, ""},
      {"abab", "ab", "ab", 1, false, ""},
      {"<!-- 你的HTML代码 -->页<script src=x>", "<!-- 你的HTML代码 -->", "<script src", 1,
       false, "页"},
      {"\xB0<x>", "<", ">", 1, false, ""},  // B0 3C is one character
      {"\xB0\xA1<x>", "<", ">", 1, false, "x"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TextBetween(row.text, row.startMarker, row.endMarker, row.start, row.ignoreCase),
              row.expected)
        << Hex(row.text) << " / " << Hex(row.startMarker) << " / " << Hex(row.endMarker);
  }
}

TEST(TextTest, TextBeforeForwardAndNegativeStart) {
  struct Row {
    std::string_view text;
    std::string_view marker;
    int start;
    Text expected;
  } rows[] = {
      {"key: value", ":", 1, "key"},
      {":value", ":", 1, ""},
      {"value", ":", 1, ""},
      {"a:b:c", ":", 0, "a"},
      {"a:b:c", ":", 3, "a:b"},
      {"a:b:c", ":", 5, ""},
      // -1 looks back over the whole text, -n over its first length - n bytes.
      {"a:b:c", ":", -1, "a:b"},
      {"a:b:c", ":", -2, "a"},
      {"a:b:c", ":", -3, "a"},
      {"a:b:c", ":", -4, ""},
      {"a:b:c", ":", -5, ""},
      {"a:b:c", ":", -2147483647 - 1, ""},
      {"a::", "::", -1, "a"},
      {"a::", "::", -2, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TextBefore(row.text, row.marker, row.start), row.expected)
        << Hex(row.text) << " start " << row.start;
  }
  EXPECT_EQ(TextBefore("KEY: v", "key", 1, true), "");
  EXPECT_EQ(TextBefore("a KEY: v", "key", 1, true), "a ");
}

TEST(BytesTest, TextsFromBytesStopAtFirstZero) {
  struct Row {
    Bytes bytes;
    Text expected;
  } rows[] = {
      {{'a', 'b', 0, 'c', 'd'}, "ab"},
      {{0, 'a'}, ""},
      {{'a', 'b'}, "ab"},
      {{}, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BytesToText(row.bytes), row.expected);
    const std::string_view view(reinterpret_cast<const char*>(row.bytes.data()), row.bytes.size());
    EXPECT_EQ(BytesToText(view), row.expected);
  }
  EXPECT_TRUE(TextToBytes("").empty());
  EXPECT_EQ(TextToBytes("a\xB0"), (Bytes{'a', 0xB0}));
  EXPECT_EQ(RemoveBlanks(std::string_view(" a \0 b", 6)), "a");
}

TEST(BytesTest, BlockSizesAndCuts) {
  const Bytes block = {1, 0, 2};
  struct Row {
    int n;
    Bytes left;
    Bytes blank;
    Text blankText;
  } rows[] = {
      {-1, {}, {}, ""},
      {0, {}, {}, ""},
      {2, {1, 0}, {0, 0}, "  "},
      {5, {1, 0, 2}, {0, 0, 0, 0, 0}, "     "},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BytesLeft(block, row.n), row.left) << row.n;
    EXPECT_EQ(BlankBytes(row.n), row.blank) << row.n;
    EXPECT_EQ(BlankText(row.n), row.blankText) << row.n;
  }
  EXPECT_EQ(BytesLength(block), 3);
  EXPECT_EQ(BytesLength({}), 0);
  EXPECT_EQ(BytesMid(block, 2, 5), (Bytes{0, 2}));
  EXPECT_EQ(BytesMid(block, 4, 1), Bytes{});
}

TEST(TextTest, SystemRoutineStandIns) {
  struct Row {
    std::string_view text;
    Text withoutBlanks;
  } rows[] = {
      {"  A b  ", "A b"},
      {"\tX ", "\tX"},
      {"   ", ""},
      {"", ""},
      {"　A　", "　A　"},  // only 0x20 is a blank here
      {"\xB0\x41Z", "\xB0\x41Z"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RemoveBlanks(row.text), row.withoutBlanks) << Hex(row.text);
  }
}

// ---- Agreement with a plain character walk -----------------------------------

// Random texts over an alphabet rich in lead bytes, letters that are also second
// bytes, and repeats, where an off-by-one in the character bookkeeping or in the
// byte search shows up at once.
TEST(TextTest, SearchesAgreeWithPlainCharacterWalk) {
  const std::string alphabet = {'a', 'A', 'b', ',', ' ', '\xB0', '\xA1', '\xC1'};
  std::mt19937 random(12345);
  auto make = [&](std::size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = make(24);
    // Half the needles are cut from the text itself, so long ones match too.
    std::string sub = make(4);
    if (round % 2 == 0 && !text.empty()) {
      const std::size_t at = random() % text.size();
      sub = text.substr(at, random() % 7);
    }
    const std::string replacement = make(3);
    const int start = static_cast<int>(random() % 28) - 2;
    const int count = static_cast<int>(random() % 4) - 1;
    const bool flag = random() % 2 == 0;
    const int limit = random() % 3 == 0 ? kNoLimit : static_cast<int>(random() % 5) - 1;
    SCOPED_TRACE(Hex(text) + " / " + Hex(sub) + " / " + Hex(replacement) + " start=" +
                 std::to_string(start) + " count=" + std::to_string(count) +
                 " flag=" + std::to_string(flag) + " limit=" + std::to_string(limit));
    ASSERT_EQ(FindText(text, sub, start, flag), model::FindText(text, sub, start, flag));
    ASSERT_EQ(FindTextReverse(text, sub, start, flag), model::FindTextReverse(text, sub, true, start, flag));
    ASSERT_EQ(FindFrom(text, sub, start, flag), model::FindFrom(text, sub, start, flag));
    ASSERT_EQ(ReplaceText(text, sub, replacement, start, count, flag),
              model::ReplaceText(text, sub, replacement, start, count, flag));
    ASSERT_EQ(SplitText(text, sub, limit), model::SplitText(text, sub, limit));
  }
}

}  // namespace
}  // namespace qv
