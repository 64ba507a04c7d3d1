// Native stand-in for the Windows conversion, over glibc iconv.
//
// Where the input cannot be converted the result follows what Windows does: a
// character that code page 936 lacks becomes the default character '?', one per
// UTF-16 unit (so two for a character beyond U+FFFF); a malformed sequence becomes
// one '?' for each maximal subpart, the longest start of a well-formed sequence or
// else a single byte ("\xE4\xB8" cut short gives one '?', "\xC0\xAF" two). Wine
// gives fewer '?' for encoded surrogates, overlong three-byte forms and code points
// past U+10FFFF.
// Input stops at its first zero byte, as the zero-terminated Windows call does.
#include <iconv.h>

#include <cerrno>
#include <cstddef>

#include "platform/codepage.h"

namespace qv {
namespace {

constexpr char kDefaultChar = '?';

struct Sequence {
  std::size_t length;  // at least 1
  bool complete;       // a well-formed character, not just the start of one
};

// The well-formed sequence at the start of bytes, or its maximal subpart.
Sequence SequenceAt(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = at(0);
  if (lead < 0x80) return {1, true};
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false};
  }
  std::size_t i = 1;
  for (; i < length && i < bytes.size(); ++i) {
    unsigned char byte = at(i);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) break;
  }
  return {i, i == length};
}

class Converter {
 public:
  Converter() : cd_(iconv_open("CP936", "UTF-8")) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

Text Utf8ToAnsi(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.empty()) return {};
  Converter converter;
  if (!converter.ok()) return {};

  // Code page 936 never needs more bytes than UTF-8 for the same character, and the
  // '?' marks never outnumber the bytes they replace, so the input length is enough.
  Text out(text.size(), '\0');
  char* in = const_cast<char*>(text.data());  // iconv's argument is not const
  std::size_t inLeft = text.size();
  char* outAt = out.data();
  std::size_t outLeft = out.size();
  auto grow = [&] {  // not expected, see above; grow rather than lose text
    std::size_t used = static_cast<std::size_t>(outAt - out.data());
    out.resize(out.size() * 2);
    outAt = out.data() + used;
    outLeft = out.size() - used;
  };
  while (inLeft > 0) {
    if (iconv(converter.get(), &in, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      grow();
      continue;
    }
    // EILSEQ or EINVAL: a malformed sequence, or a character the code page lacks.
    Sequence sequence = SequenceAt(std::string_view(in, inLeft));
    in += sequence.length;
    inLeft -= sequence.length;
    std::size_t marks = sequence.complete && sequence.length == 4 ? 2 : 1;  // a surrogate pair
    while (marks-- > 0) {
      if (outLeft == 0) grow();
      *outAt++ = kDefaultChar;
      --outLeft;
    }
  }
  out.resize(static_cast<std::size_t>(outAt - out.data()));
  return out;
}

}  // namespace qv
