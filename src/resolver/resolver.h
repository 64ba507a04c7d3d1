// The resolver client: one HTTP exchange and the resolution run built on it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/worker.h"
#include "text/text.h"

namespace qv {

inline constexpr char kDefaultUserAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// The most bytes one read of a reply body asks for. Large: under Wine every read is a
// round trip to the server process, and 1 KiB reads made a 64 MiB reply 60x slower.
inline constexpr std::uint32_t kHttpReadChunk = 1u << 20;

// Milliseconds each step of an exchange may take.
struct HttpTimeouts {
  std::uint32_t connect = 0;
  std::uint32_t send = 0;
  std::uint32_t receive = 0;  // for each read, the reply's first bytes included
};

struct HttpRequestOptions {
  int method = 0;  // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT
  Text bodyText;
  Bytes bodyBytes;                // in/out
  std::optional<Text> cookies;    // in/out; present (even empty) turns the library's store off
  Text newCookies;                // out
  Text headers;                   // in/out: afterwards the header text that was sent
  Text replyHeaders;              // out
  bool noRedirect = false;
  Text proxy;                     // host:port, empty for a direct connection
  bool mergeCookies = true;
  bool addDefaultHeaders = true;
  bool normalizeHeaderNames = true;
  // Each 0 leaves the library's own.
  HttpTimeouts timeouts;
  // Cancelling it closes the request, which ends a blocked send or read at once.
  CancelScope* cancel = nullptr;
  std::uint32_t error = 0;        // out: the WinINet error of the call that failed, 0 when none
};

// One synchronous exchange through the installed InternetApi. The reply body, or an
// empty block on any failure; shows and logs nothing.
[[nodiscard]] Bytes HttpRequest(const Text& url, HttpRequestOptions& options);
[[nodiscard]] Bytes HttpRequest(const Text& url);

// Whether a WinINet error says the server's certificate was refused.
[[nodiscard]] bool IsCertificateError(std::uint32_t error);
// The log line for a failed exchange, naming what was wrong with the certificate
// when that was it.
[[nodiscard]] Text FailureText(std::uint32_t error);

// The resolver's address, scheme://host[:port]: the one built in until set.
void SetResolverBase(const Text& base);
[[nodiscard]] const Text& ResolverBase();
// The resolver request URL for an identifier and code, both percent-encoded.
[[nodiscard]] Text ResolverUrl(std::string_view shareId, std::string_view extractionCode);
// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX.   PercentEncode("a b") == "a%20b"
[[nodiscard]] Text PercentEncode(std::string_view text);

// A resolver that is up takes a connection and a request at once: 10 s without that
// is a resolver that is down. Its answer may take a while when the share is large, so
// the reply gets twice that; a job's own deadline still ends it within a minute.
inline constexpr HttpTimeouts kResolverTimeouts{10000, 10000, 20000};

// What one request for a share's page brought.
struct ResolverReply {
  Text fragment;            // code page 936; empty when the page had none, or on any failure
  std::uint32_t error = 0;  // the WinINet error of a failed exchange, 0 when none
};

// The part of a UTF-8 page between "<!-- 你的HTML代码 -->" and the next "<script src",
// in code page 936; empty when either marker is missing. The page ends at a zero byte.
[[nodiscard]] Text ResolverFragment(std::string_view utf8Page);
// One request for the share's page, with the time-outs above, cut short by the scope;
// safe on any thread.
[[nodiscard]] ResolverReply FetchResolverReply(const Text& shareId, const Text& extractionCode,
                                               CancelScope* cancel);

// ---- implementation details, exposed for tests ------------------------------
[[nodiscard]] Text NormalizeHeaderNames(std::string_view headers);
[[nodiscard]] Text CapitalizeFirst(std::string_view text);
[[nodiscard]] Text ValueAfterFirstColon(std::string_view text);
[[nodiscard]] Text HostOfUrl(std::string_view url, bool keepPort);
[[nodiscard]] int PortOfUrl(std::string_view url);
[[nodiscard]] Text PathOfUrl(std::string_view url);
// Both arguments are rewritten; returns the merged cookie text.
Text MergeCookies(Text& cookies, Text& newCookies);
[[nodiscard]] Text CookieName(std::string_view pair);
[[nodiscard]] Text JoinDistinct(std::string_view text, std::string_view separator);
// The name=value pairs that a raw reply header block sets, joined by "; ".
[[nodiscard]] Text CollectCookies(std::string_view replyHeaders);

}  // namespace qv
