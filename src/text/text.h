// Text toolkit: the byte-string model every other subsystem works in.
//
// A Text is a code page 936 byte string that never holds a zero byte; empty and
// absent are the same value. Positions are 1-based byte positions, a failed search
// gives -1, and no operation reports an error: out-of-range arguments give the
// empty text or block, -1, 0 or an array without members. Every operation returns a
// new value and leaves its arguments alone.
//
// Characters: a byte 0x80-0xFF starts a double-byte character with the byte after
// it (one at the very end stands alone). "Character-aligned" operations walk the
// text character by character and try matches only where a character starts.
// Blanks are 0x20 and the ideographic space A1 A1.
//
// Case: only ASCII letters that are one-byte characters have case. An ignore-case
// comparison in a character-aligned operation takes 0x41-0x5A as 0x61-0x7A where a
// one-byte character stands, and compares both bytes of a double-byte character
// exactly, so "\xB0\x41" never matches "\xB0\x61". FindFrom alone folds every byte.
//
// A std::string_view argument named text, sub, search, marker or delimiter is a
// Text: a view holding a zero byte is outside the contract. BytesToText is the way
// from raw bytes to a Text.
//
// Cost: every operation is linear in its input; searches use a byte search that
// is linear in the worst case and check character starts without rewalking.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Holds no zero byte: every routine that builds a Text from raw bytes stops at the
// first zero.
using Text = std::string;

// A block of bytes that may hold zeros. data() is the address system calls fill.
using Bytes = std::vector<unsigned char>;

// Members are numbered 1..count at the API; use Member() to read one safely.
using TextArray = std::vector<Text>;

// Member n (1-based); the empty text outside 1..count, never a read past the end.
[[nodiscard]] Text Member(const TextArray& array, int n);

// ---- Primitive operations --------------------------------------------------

// Byte count.                                      TextLength("ab") == 2
[[nodiscard]] int TextLength(std::string_view text);
// First n bytes; empty for n <= 0, whole text for n >= length. Byte-wise.
//                                                  LeftText("abc", 5) == "abc"
[[nodiscard]] Text LeftText(std::string_view text, int n);
// Last n bytes; empty for n <= 0, whole text for n >= length. Byte-wise.
//                                                  RightText("abc", 2) == "bc"
[[nodiscard]] Text RightText(std::string_view text, int n);
// n bytes from start, fewer when the text ends first; empty when start <= 0,
// start > length or n <= 0 (a start of 0 is not moved to 1). Byte-wise.
//                                                  MidText("abcdef", 5, 10) == "ef"
[[nodiscard]] Text MidText(std::string_view text, int start, int n);
// One byte from the code's low 8 bits; empty when they are 0.
//                                                  CharFromCode(321) == "A"
[[nodiscard]] Text CharFromCode(int code);
// The byte at position as a signed 8-bit value; 0 outside 1..length.
//                                                  CharCode("\xB0") == -80
[[nodiscard]] int CharCode(std::string_view text, int position = 1);
// First occurrence of sub at or after start (start <= 0 counts as 1), or -1.
// Character-aligned, the character walk beginning at start; an empty sub gives 1
// when the searched region is not empty. FindText("\xB0\x41", "A") == -1
//                                                  FindText("abcabc", "bc", 3) == 5
[[nodiscard]] int FindText(std::string_view text, std::string_view sub, int start = 1,
                           bool ignoreCase = false);
// Last occurrence in the whole text, or with a start the last one lying wholly
// within bytes 1..start-1 (none when start <= 1), or -1. Character-aligned from
// byte 1; an empty sub gives 1 when that region is not empty.
//                                                  FindTextReverse("a.b.c", ".", 4) == 2
[[nodiscard]] int FindTextReverse(std::string_view text, std::string_view sub);
[[nodiscard]] int FindTextReverse(std::string_view text, std::string_view sub, int start,
                                  bool ignoreCase = false);
// a-z to A-Z; double-byte characters (both bytes) untouched.
[[nodiscard]] Text ToUpper(std::string_view text);
// A-Z to a-z; double-byte characters (both bytes) untouched.
[[nodiscard]] Text ToLower(std::string_view text);
// Full-width forms A3 A1..A3 FE folded to ASCII and A1 A1 to a space, leading white
// space (0x20, 0x09-0x0D) skipped, optional sign, decimal digits with 32-bit
// wrap-around; no digits gives 0.                 ToInteger("4294967297") == 1
//                                                  ToInteger("  -12ab") == -12
[[nodiscard]] std::int32_t ToInteger(std::string_view text);
// Without leading and trailing blanks (0x20 and A1 A1); tabs and line breaks stay.
// A lead byte left without its second byte at the end is cut off alone, and the
// blanks before it stay.                           TrimBoth("　a b ") == "a b"
[[nodiscard]] Text TrimBoth(std::string_view text);
// Occurrences of search replaced from start on (start <= 0 counts as 1), at most
// count of them (count < 0: all). Character-aligned, never rescans a replacement;
// an empty search, empty text, count 0 or start past the end return the text.
//                                          ReplaceText("aXbxc","x","-",1,-1,false) == "a-b-c"
[[nodiscard]] Text ReplaceText(std::string_view text, std::string_view search,
                               std::string_view replacement, int start, int count,
                               bool caseSensitive);
// Split at each exact, character-aligned occurrence of the delimiter. Empty text
// or limit 0 (or below) gives no members; empty delimiter gives the whole text;
// a trailing empty piece is dropped; limit stops after that many members
// (kNoLimit: none).                                SplitText("a,,b") == {"a","","b"}
inline constexpr int kNoLimit = -2147483647 - 1;
[[nodiscard]] TextArray SplitText(std::string_view text, std::string_view delimiter = ",",
                                  int limit = kNoLimit);
// The text's bytes, no terminating zero.
[[nodiscard]] Bytes TextToBytes(std::string_view text);
// The bytes up to the first zero byte.             BytesToText({'a',0,'b'}) == "a"
[[nodiscard]] Text BytesToText(const Bytes& bytes);
[[nodiscard]] Text BytesToText(std::string_view bytes);
[[nodiscard]] int BytesLength(const Bytes& bytes);
// First n bytes; empty for n <= 0, whole block for n >= length.
[[nodiscard]] Bytes BytesLeft(const Bytes& bytes, int n);
// At most n bytes from start; start <= 0 counts as 1 (unlike MidText).
[[nodiscard]] Bytes BytesMid(const Bytes& bytes, int start, int n);
// n spaces; empty for n <= 0.
[[nodiscard]] Text BlankText(int n);
// n zero bytes; empty for n <= 0.
[[nodiscard]] Bytes BlankBytes(int n);

// ---- Composite routines ----------------------------------------------------

// First byte-wise occurrence of sub at or after start (0 counts as 1), counted from
// the text's first byte, or -1; may match inside a double-byte character. Empty
// text or sub gives -1, and so does a start below 0 or past the end.
//                                                  FindFrom("abcabc", "c", 4) == 6
[[nodiscard]] int FindFrom(std::string_view text, std::string_view sub, int start = 1,
                           bool ignoreCase = false);

// One search/replacement pair of ReplaceMany.
struct Replacement {
  std::string_view search;
  std::string_view replacement;
};
struct ReplaceManyOptions {
  int count = -1;              // all occurrences
  int start = 1;
  bool caseSensitive = false;  // ASCII letters match ignoring case by default
};
// Up to five pairs applied one after another, each to the previous result; a pair
// with an empty search changes nothing. Extra pairs past five are ignored.
//                                   ReplaceMany("a b", {{" ", ""}}) == "ab"
[[nodiscard]] Text ReplaceMany(std::string_view text, std::initializer_list<Replacement> pairs,
                               ReplaceManyOptions options = {});
// The non-empty pieces of the text split at the delimiter (empty counts as ","),
// written to members (emptied first); returns their number. A limit of 0 means none.
//                                   SplitNonEmpty("x,,y,", "", m) == 2, m == {"x","y"}
int SplitNonEmpty(std::string_view text, std::string_view delimiter, TextArray& members,
                  int limit = 0);
// The bytes strictly between the first start marker (at or after start) and the
// next end marker after it; empty when either is missing. "#引号" in a marker stands
// for a double quote.                          TextBetween("k=\"v\"", "#引号", "#引号") == "v"
[[nodiscard]] Text TextBetween(std::string_view text, std::string_view startMarker,
                               std::string_view endMarker, int start = 1,
                               bool ignoreCase = false);
// The bytes before the first marker found from start (0 counts as 1); empty when
// it is missing or at position 1. A negative start searches backwards: -1 for the
// last marker in the whole text, -n (n >= 2) for the last one wholly within the
// first length - n bytes.                      TextBefore("a:b:c", ":", -1) == "a:b"
//                                              TextBefore("key: value", ":") == "key"
[[nodiscard]] Text TextBefore(std::string_view text, std::string_view marker, int start = 1,
                              bool ignoreCase = false);

// ---- Byte helpers that stand in for system routines -------------------------

// Leading and trailing 0x20 removed (the shell's blank trimming).
[[nodiscard]] Text RemoveBlanks(std::string_view text);

}  // namespace qv
