// Shared pieces of the fuzz targets: the property check and the input layout.
//
// An input is a header of six bytes followed by zero-separated texts:
//   [operation] [flags] [a: int16 LE] [b: int16 LE] text1 \0 text2 \0 text3 ...
// A Text holds no zero byte, so the zero is a natural separator and every piece is
// a valid Text. The int16 values -32768 and 32767 stand for INT_MIN and INT_MAX,
// so the extremes (and kNoLimit) are one mutation away.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

#define QV_FUZZ_CHECK(condition)                                                    \
  do {                                                                              \
    if (!(condition)) {                                                             \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, \
                   __LINE__);                                                       \
      __builtin_trap();                                                             \
    }                                                                               \
  } while (false)

namespace qv::fuzz {

// The literals of this build must be code page 936 bytes, as in the product
// builds; the transcoded copy makes them so under clang.
static_assert(sizeof("密码") == 5, "literals are not code page 936");

struct Input {
  unsigned op = 0;
  unsigned flags = 0;
  int a = 0;
  int b = 0;
  std::vector<std::string_view> texts;
  std::string_view raw;  // everything after the header, zero bytes included

  // Text n (0-based), empty when the input has fewer.
  [[nodiscard]] std::string_view Arg(std::size_t n) const {
    return n < texts.size() ? texts[n] : std::string_view();
  }
  [[nodiscard]] bool Flag(unsigned bit) const { return (flags >> bit & 1u) != 0; }
};

inline int WideInt(std::uint8_t low, std::uint8_t high) {
  const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  if (value == INT16_MIN) return INT_MIN;
  if (value == INT16_MAX) return INT_MAX;
  return value;
}

inline Input Decode(const std::uint8_t* data, std::size_t size) {
  Input in;
  auto byte = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
  in.op = byte(0);
  in.flags = byte(1);
  in.a = WideInt(byte(2), byte(3));
  in.b = WideInt(byte(4), byte(5));
  if (size <= 6) return in;
  in.raw = std::string_view(reinterpret_cast<const char*>(data) + 6, size - 6);
  std::size_t from = 0;
  for (;;) {
    const std::size_t zero = in.raw.find('\0', from);
    in.texts.push_back(in.raw.substr(from, zero == std::string_view::npos ? zero : zero - from));
    if (zero == std::string_view::npos) break;
    from = zero + 1;
  }
  return in;
}

inline bool HasZero(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Byte indices where a character starts when the text is walked from index from:
// a byte 0x80-0xFF takes the byte after it along (one at the very end stands alone).
inline std::vector<bool> CharStartsFrom(std::string_view text, std::size_t from) {
  std::vector<bool> starts(text.size(), false);
  for (std::size_t i = from; i < text.size();) {
    starts[i] = true;
    i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
  }
  return starts;
}

// The one-byte characters of the text (walked from its first byte) equal to c.
inline bool HasCharByte(std::string_view text, char c) {
  const std::vector<bool> starts = CharStartsFrom(text, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (starts[i] && text[i] == c) return true;
  }
  return false;
}

// Whether sub occurs at a character start of text (walked from its first byte),
// compared exactly.
inline bool HasCharSequence(std::string_view text, std::string_view sub) {
  const std::vector<bool> starts = CharStartsFrom(text, 0);
  for (std::size_t i = 0; i + sub.size() <= text.size(); ++i) {
    if (starts[i] && text.substr(i, sub.size()) == sub) return true;
  }
  return false;
}

}  // namespace qv::fuzz
