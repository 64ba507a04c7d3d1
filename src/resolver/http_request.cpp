#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/internet.h"
#include "platform/runtime.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

constexpr std::array<const char*, 8> kVerbs = {"GET",     "POST",   "HEAD",  "PUT",
                                               "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr char kProtocolVersion[] = "HTTP/1.1";
constexpr int kReplyHeaderBuffer = 5000;
// Redirects between http and https are followed, and revocation goes unchecked: a
// resolver's CA often publishes no list that the client can reach, and a check that
// cannot be made would refuse every page. Every other certificate fault ends the
// exchange (unknown CA, wrong name, expiry, wrong usage, weak signature).
// https://learn.microsoft.com/windows/win32/wininet/option-flags (INTERNET_OPTION_SECURITY_FLAGS)
constexpr std::uint32_t kIgnoreRevocation = 0x80;
constexpr std::uint32_t kIgnoreRedirectToHttps = 0x4000;
constexpr std::uint32_t kIgnoreRedirectToHttp = 0x8000;
constexpr std::uint32_t kSecurityFlags =
    kIgnoreRevocation | kIgnoreRedirectToHttps | kIgnoreRedirectToHttp;

// INTERNET_OPTION_CONNECT_TIMEOUT, _SEND_TIMEOUT and _RECEIVE_TIMEOUT.
constexpr std::uint32_t kOptionConnectTimeout = 2;
constexpr std::uint32_t kOptionSendTimeout = 5;
constexpr std::uint32_t kOptionReceiveTimeout = 6;

constexpr std::uint32_t kFlagReload = 0x80000000;
constexpr std::uint32_t kFlagNeedFile = 0x10;
constexpr std::uint32_t kFlagNoCookies = 0x80000;
constexpr std::uint32_t kFlagNoAutoRedirect = 0x200000;
constexpr std::uint32_t kFlagSecure = 0x800000;
constexpr std::uint32_t kFlagIgnoreRedirectToHttps = 0x4000;

bool IsSecureUrl(std::string_view url) { return ToLower(LeftText(url, 8)) == "https://"; }

bool Contains(std::string_view text, std::string_view sub, bool ignoreCase) {
  return FindText(text, sub, 1, ignoreCase) != -1;
}

Text DropLast(const Text& text, int n) { return LeftText(text, TextLength(text) - n); }

Text AgentFrom(const Text& headers) {
  if (!Contains(headers, "User-Agent:", true)) return kDefaultUserAgent;
  Text agent = TrimBoth(TextBetween(headers + "\r\n", "User-Agent:", "\r\n"));
  if (agent.empty()) agent = ValueAfterFirstColon(headers);
  return agent;
}

void AddDefaultHeaders(Text& headers, const Text& url, int method) {
  if (headers.empty()) headers = "Accept: */*";
  if (!Contains(headers, "Accept:", true)) headers += "\r\nAccept: */*";
  if (!Contains(headers, "Referer:", true)) headers += "\r\nReferer: " + url;
  if (!Contains(headers, "Accept-Language:", true)) headers += "\r\nAccept-Language: zh-cn";
  if (method == 1 && !Contains(headers, "Content-Type:", true)) {
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
}

// Closes its handle when the exchange leaves scope; declared in opening order, so
// the request goes first, then the connection, then the internet handle.
class HandleOwner {
 public:
  HandleOwner(InternetApi& api, InternetHandle handle) : api_(api), handle_(handle) {}
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  ~HandleOwner() { Close(); }
  void Close() {
    if (handle_ != nullptr) api_.InternetCloseHandle(std::exchange(handle_, nullptr));
  }
  // Forgets a handle that someone else closed.
  void Forget() { handle_ = nullptr; }
  [[nodiscard]] InternetHandle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  InternetApi& api_;
  InternetHandle handle_;
};

// Keeps the first failure's error: what follows a failed call fails because of it.
void NoteFailure(InternetApi& api, std::uint32_t& error) {
  if (error == 0) error = api.LastError();
}

Bytes ReadBody(InternetApi& api, InternetHandle request, std::uint32_t& error) {
  // Not zero-filled: only the bytes a read reports are taken from it.
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kHttpReadChunk]);
  Bytes body;
  for (;;) {
    std::uint32_t count = 0;
    if (!api.InternetReadFile(request, buffer.get(), kHttpReadChunk, &count)) {
      NoteFailure(api, error);
    }
    count = std::min(count, kHttpReadChunk);
    if (count == 0) break;
    body.insert(body.end(), buffer.get(), buffer.get() + count);
  }
  return body;
}

Text QueryReplyHeaders(InternetApi& api, InternetHandle request) {
  // The library writes the block only when it fits, terminator included; otherwise
  // the blanks stay and the caller sees no cookies.
  Text block = BlankText(kReplyHeaderBuffer);
  std::uint32_t length = kReplyHeaderBuffer;
  api.HttpQueryInfoA(request, kHttpQueryRawHeadersCrlf, block.data(), &length, nullptr);
  return BytesToText(std::string_view(block));
}

}  // namespace

Text CapitalizeFirst(std::string_view text) {
  return ToUpper(LeftText(text, 1)) + MidText(text, 2, TextLength(text));
}

Text NormalizeHeaderNames(std::string_view headers) {
  Text result;
  for (const Text& line : SplitText(headers, "\r\n")) {
    int colon = FindText(line, ":");
    if (colon == -1) continue;
    Text name = LeftText(line, colon - 1);
    Text newName;
    if (Contains(name, "-", false)) {
      TextArray pieces = SplitText(name, "-");
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) newName += "-";
        newName += CapitalizeFirst(pieces[i]);
      }
    } else {
      newName = CapitalizeFirst(name);
    }
    // Taking the rest by count keeps a trailing "-" that the split dropped.
    result += newName + RightText(line, TextLength(line) - TextLength(newName)) + "\r\n";
  }
  return DropLast(result, 2);
}

Text ValueAfterFirstColon(std::string_view text) {
  int colon = FindText(text, ":");
  if (colon == -1) return {};
  return TrimBoth(MidText(text, colon + 1, TextLength(text)));
}

Text HostOfUrl(std::string_view url, bool keepPort) {
  Text lower = ToLower(url);
  if (RightText(lower, 1) != "/") lower += "/";
  Text scheme = "https://";
  if (LeftText(lower, 8) != scheme) {
    scheme = "http://";
    if (!Contains(lower, scheme, false)) lower = scheme + lower;
  }
  Text host = TextBetween(lower, scheme, "/");
  if (!keepPort) {
    int colon = FindText(host, ":");
    if (colon != -1) host = LeftText(host, colon - 1);
  }
  return host;
}

int PortOfUrl(std::string_view url) {
  Text host = HostOfUrl(url, true);
  int colon = FindTextReverse(host, ":");
  if (colon != -1) return ToInteger(RightText(host, TextLength(host) - colon));
  return ToLower(LeftText(url, 5)) == "https" ? 443 : 80;
}

Text PathOfUrl(std::string_view url) {
  int host = FindText(url, HostOfUrl(url, false), 1, true);
  int slash = FindText(url, "/", host);
  if (slash == -1) return "/";
  return RightText(url, TextLength(url) - slash + 1);
}

Text CookieName(std::string_view pair) {
  int equals = FindText(pair, "=");
  if (equals == -1) return TrimBoth(pair);
  return TrimBoth(LeftText(pair, equals - 1));
}

Text JoinDistinct(std::string_view text, std::string_view separator) {
  TextArray kept;
  for (Text& member : SplitText(text, separator)) {
    if (std::find(kept.begin(), kept.end(), member) == kept.end()) kept.push_back(std::move(member));
  }
  Text joined;
  for (const Text& member : kept) joined += member + Text(separator);
  return DropLast(joined, TextLength(separator));
}

Text MergeCookies(Text& cookies, Text& newCookies) {
  for (Text* text : {&cookies, &newCookies}) {
    *text = TrimBoth(*text);
    if (RightText(*text, 1) == ";") *text += " ";
  }
  TextArray merged = SplitText(newCookies, "; ");
  for (const Text& old : SplitText(cookies, "; ")) {
    Text name = CookieName(old);
    bool replaced = std::any_of(merged.begin(), merged.end(),
                                [&](const Text& pair) { return CookieName(pair) == name; });
    if (!replaced) merged.push_back(old);
  }
  cookies.clear();
  for (const Text& pair : merged) {
    if (RightText(pair, 8) != "=deleted") cookies += pair + "; ";
  }
  cookies = JoinDistinct(DropLast(cookies, 2), "; ");
  return cookies;
}

Text CollectCookies(std::string_view replyHeaders) {
  Text cookies;
  for (const Text& line : SplitText(replyHeaders, "\r\n")) {
    if (TextBefore(line, ": ") != "Set-Cookie") continue;
    if (Contains(line, ";", false)) {
      cookies += TrimBoth(TextBetween(line, "Set-Cookie:", ";"));
    } else {
      cookies += TrimBoth(ReplaceText(line, "Set-Cookie:", "", 1, -1, false));
    }
    cookies += "; ";
  }
  return DropLast(cookies, 2);
}

Bytes HttpRequest(const Text& url, HttpRequestOptions& options) {
  options.error = 0;
  if (Installed().internet == nullptr) return {};
  if (options.cancel != nullptr && options.cancel->Cancelled()) return {};
  InternetApi& api = *Installed().internet;

  if (options.normalizeHeaderNames) options.headers = NormalizeHeaderNames(options.headers);
  int method = options.method < 0 || options.method > 7 ? 0 : options.method;
  bool secure = IsSecureUrl(url);
  Text agent = AgentFrom(options.headers);

  InternetHandle opened;
  if (options.proxy.empty()) {
    opened = api.InternetOpenA(agent.c_str(), kInternetOpenTypeDirect, nullptr, nullptr, 0);
  } else {
    Text proxy = secure ? options.proxy : "http=" + options.proxy;
    opened = api.InternetOpenA(agent.c_str(), kInternetOpenTypeProxy, proxy.c_str(), "", 0);
  }
  HandleOwner internet(api, opened);
  if (!internet) {
    NoteFailure(api, options.error);
    return {};
  }

  Text host = HostOfUrl(url, false);
  HandleOwner connection(api, api.InternetConnectA(internet.get(), host.c_str(),
                                                   static_cast<std::uint16_t>(PortOfUrl(url)),
                                                   nullptr, nullptr, kInternetServiceHttp, 0, 0));
  if (!connection) {
    NoteFailure(api, options.error);
    return {};
  }

  std::uint32_t flags = kFlagReload | kFlagNeedFile;
  if (options.cookies) flags |= kFlagNoCookies;
  if (options.noRedirect) flags |= kFlagNoAutoRedirect;
  flags |= secure ? kFlagSecure : kFlagIgnoreRedirectToHttps;
  Text path = PathOfUrl(url);
  HandleOwner request(api, api.HttpOpenRequestA(connection.get(), kVerbs[method], path.c_str(),
                                                kProtocolVersion, nullptr, nullptr, flags, 0));
  if (!request) {
    NoteFailure(api, options.error);
    return {};
  }

  std::uint32_t securityFlags = kSecurityFlags;
  api.InternetSetOptionA(request.get(), kInternetOptionSecurityFlags, &securityFlags,
                         sizeof securityFlags);
  const std::pair<std::uint32_t, std::uint32_t> timeouts[] = {
      {kOptionConnectTimeout, options.timeouts.connect},
      {kOptionSendTimeout, options.timeouts.send},
      {kOptionReceiveTimeout, options.timeouts.receive}};
  for (auto [option, milliseconds] : timeouts) {
    if (milliseconds != 0) api.InternetSetOptionA(request.get(), option, &milliseconds, sizeof milliseconds);
  }
  // WinINet's documented way to cut a blocked call short is closing its handle from
  // another thread; from here on the request handle may be closed under us.
  if (options.cancel != nullptr) {
    InternetHandle handle = request.get();
    options.cancel->Arm([&api, handle] { api.InternetCloseHandle(handle); });
  }

  Text& headers = options.headers;
  if (options.addDefaultHeaders) AddDefaultHeaders(headers, url, method);
  if (options.cookies && !options.cookies->empty()) {
    const Text& cookies = *options.cookies;
    headers += Contains(cookies, "Cookie:", false) ? "\r\n" + cookies : "\r\nCookie: " + cookies;
  }

  const auto live = [&options] { return options.cancel == nullptr || !options.cancel->Cancelled(); };
  Bytes body;
  auto headersLength = static_cast<std::uint32_t>(headers.size());
  if (!live()) {
    // Closed already: nothing more may be asked of the request handle.
  } else if (method == 0) {
    if (!api.HttpSendRequestA(request.get(), headers.c_str(), headersLength, nullptr, 0)) {
      NoteFailure(api, options.error);
    }
  } else {
    if (options.bodyBytes.empty()) options.bodyBytes = TextToBytes(options.bodyText);
    const Bytes& sent = options.bodyBytes;
    if (!api.HttpSendRequestA(request.get(), headers.c_str(), headersLength,
                              sent.empty() ? nullptr : sent.data(),
                              static_cast<std::uint32_t>(sent.size()))) {
      NoteFailure(api, options.error);
    }
  }
  if (live()) {
    body = ReadBody(api, request.get(), options.error);
    options.replyHeaders = QueryReplyHeaders(api, request.get());
  }
  if (options.cancel != nullptr && !options.cancel->Disarm()) {
    request.Forget();
    body.clear();
  }
  request.Close();
  connection.Close();
  internet.Close();

  options.newCookies = CollectCookies(options.replyHeaders);
  if (options.mergeCookies && options.cookies) {
    options.newCookies = MergeCookies(*options.cookies, options.newCookies);
  }
  return body;
}

Bytes HttpRequest(const Text& url) {
  HttpRequestOptions options;
  return HttpRequest(url, options);
}

}  // namespace qv
