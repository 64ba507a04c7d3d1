#include "resolver/resolver.h"

#ifndef QV_RESOLVER_BASE
#error "QV_RESOLVER_BASE is set by the build"
#endif

namespace qv {
namespace {

// Set once at start, before any run reads it.
Text& Base() {
  static Text base = QV_RESOLVER_BASE;
  return base;
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

Text PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text encoded;
  encoded.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

void SetResolverBase(const Text& base) { Base() = base; }

const Text& ResolverBase() { return Base(); }

// Encoded so that "&", "#", spaces or GBK bytes in a recognised identifier cannot
// change which query the resolver sees.
Text ResolverUrl(std::string_view shareId, std::string_view extractionCode) {
  return Base() + "/?share=" + PercentEncode(shareId) + "&pwd=" +
         PercentEncode(extractionCode);
}

}  // namespace qv
