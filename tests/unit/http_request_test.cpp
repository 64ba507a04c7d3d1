#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_internet.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

using testing::Exchange;
using testing::FakeInternet;
using testing::FakeReply;
using testing::InternetFailure;
using testing::OpenCall;
using testing::SendCall;

constexpr std::uint32_t kResolverFlags = 0x80004010;  // reload, ignore redirect to https, need file
constexpr std::uint32_t kSecureFlags = 0x80800010;    // reload, secure, need file
constexpr std::uint32_t kNoCookies = 0x80000;
constexpr std::uint32_t kNoAutoRedirect = 0x200000;

Text DefaultHeaders(const Text& url) {
  return "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn";
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

class HttpRequestTest : public ::testing::Test {
 protected:
  // One exchange with the given reply; the record of what it did.
  const Exchange& Run(const Text& url, HttpRequestOptions& options, FakeReply reply = {}) {
    internet.script.push_back(std::move(reply));
    result = HttpRequest(url, options);
    EXPECT_EQ(internet.exchanges.size(), 1u);
    return internet.exchanges.back();
  }

  FakeInternet internet;
  Bytes result;
};

TEST_F(HttpRequestTest, ResolverCallPassesEveryArgumentAndClosesInReverse) {
  const Text url = "http://resolver.example/?share=1AbC&pwd=x7Yz";
  FakeReply reply = FakeInternet::Body("<html>page</html>");
  internet.script.push_back(reply);

  Bytes body = HttpRequest(url);

  EXPECT_EQ(body, reply.body);
  ASSERT_EQ(internet.exchanges.size(), 1u);
  const Exchange& x = internet.exchanges[0];
  EXPECT_EQ(x.calls, (std::vector<std::string>{"open", "connect", "request", "option", "send", "read",
                                               "query", "close request", "close connection",
                                               "close internet"}));
  EXPECT_EQ(x.open.agent, Text("Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"));
  EXPECT_EQ(x.open.accessType, 1u);
  EXPECT_EQ(x.open.proxy, std::nullopt);
  EXPECT_EQ(x.open.proxyBypass, std::nullopt);
  EXPECT_EQ(x.open.flags, 0u);

  ASSERT_TRUE(x.connect);
  EXPECT_TRUE(x.connect->onInternetHandle);
  EXPECT_EQ(x.connect->host, Text("resolver.example"));
  EXPECT_EQ(x.connect->port, 80);
  EXPECT_EQ(x.connect->user, std::nullopt);
  EXPECT_EQ(x.connect->password, std::nullopt);
  EXPECT_EQ(x.connect->service, 3u);
  EXPECT_EQ(x.connect->flags, 0u);
  EXPECT_EQ(x.connect->context, 0u);

  ASSERT_TRUE(x.request);
  EXPECT_TRUE(x.request->onConnection);
  EXPECT_EQ(x.request->verb, Text("GET"));
  EXPECT_EQ(x.request->path, Text("/?share=1AbC&pwd=x7Yz"));
  EXPECT_EQ(x.request->version, Text("HTTP/1.1"));
  EXPECT_EQ(x.request->referrer, std::nullopt);
  EXPECT_TRUE(x.request->acceptTypesNull);
  EXPECT_EQ(x.request->flags, kResolverFlags);
  EXPECT_EQ(x.request->context, 0u);

  ASSERT_EQ(x.options.size(), 1u);
  EXPECT_TRUE(x.options[0].onRequest);
  EXPECT_EQ(x.options[0].option, 31u);
  // Ignore revocation (0x80) and redirects between http and https (0x4000, 0x8000);
  // no certificate fault: not unknown CA 0x100, wrong usage 0x200, name 0x1000,
  // date 0x2000 nor weak signature 0x10000.
  EXPECT_EQ(x.options[0].value, 0xC080u);
  EXPECT_EQ(x.options[0].length, 4u);

  ASSERT_TRUE(x.send);
  EXPECT_TRUE(x.send->onRequest);
  EXPECT_EQ(x.send->headers,
            Text("Accept: */*\r\nReferer: http://resolver.example/?share=1AbC&pwd=x7Yz\r\n"
                 "Accept-Language: zh-cn"));
  EXPECT_EQ(x.send->headersLength, x.send->headers->size());
  EXPECT_TRUE(x.send->bodyNull);
  EXPECT_EQ(x.send->bodyLength, 0u);

  EXPECT_EQ(x.readSizes, std::set<std::uint32_t>{kHttpReadChunk});
  ASSERT_TRUE(x.query);
  EXPECT_TRUE(x.query->onRequest);
  EXPECT_EQ(x.query->infoLevel, 22u);
  EXPECT_EQ(x.query->lengthGiven, 5000u);
  EXPECT_TRUE(x.query->indexNull);
  EXPECT_TRUE(x.ClosedInReverseOrder());
  EXPECT_EQ(x.opened.size(), 3u);
}

TEST_F(HttpRequestTest, BodyIsEveryByteReadUntilAReadGivesNothing) {
  struct Row {
    std::size_t size;
    std::uint32_t readLimit;
    std::optional<std::size_t> failsAfter;
    std::size_t expectedSize;
    int expectedReads;
  };
  constexpr std::size_t kChunk = kHttpReadChunk;
  const Row rows[] = {
      {0, 0xFFFFFFFF, {}, 0, 1},
      {1, 0xFFFFFFFF, {}, 1, 2},
      {kChunk - 1, 0xFFFFFFFF, {}, kChunk - 1, 2},
      {kChunk, 0xFFFFFFFF, {}, kChunk, 2},
      {kChunk + 1, 0xFFFFFFFF, {}, kChunk + 1, 3},
      {5 * kChunk + 7, 0xFFFFFFFF, {}, 5 * kChunk + 7, 7},
      {5000, 100, {}, 5000, 51},  // short reads are appended, not padded to a chunk
      {3 * kChunk, 0xFFFFFFFF, 2 * kChunk, 2 * kChunk, 3},  // a failed read reports 0 and ends the body
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.size) + " limit " + std::to_string(row.readLimit));
    FakeInternet local;
    FakeReply reply;
    reply.body = Pattern(row.size);
    if (row.size > 10) reply.body[10] = 0;  // zero bytes belong to a body
    reply.readLimit = row.readLimit;
    reply.readFailsAfter = row.failsAfter;
    local.script.push_back(reply);
    HttpRequestOptions options;
    Bytes body = HttpRequest("http://h/", options);
    EXPECT_EQ(body, Bytes(reply.body.begin(), reply.body.begin() + row.expectedSize));
    ASSERT_EQ(local.exchanges.size(), 1u);
    EXPECT_EQ(local.exchanges[0].reads, row.expectedReads);
    EXPECT_TRUE(local.exchanges[0].ClosedInReverseOrder());
  }
}

TEST_F(HttpRequestTest, MethodNumberChoosesVerbAndBody) {
  struct Row {
    int method;
    const char* verb;
    bool sendsBody;
  };
  const Row rows[] = {
      {0, "GET", false},  {1, "POST", true},   {2, "HEAD", true},  {3, "PUT", true},
      {4, "OPTIONS", true}, {5, "DELETE", true}, {6, "TRACE", true}, {7, "CONNECT", true},
      {8, "GET", false},  // out of range counts as GET
      {-1, "GET", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    FakeInternet local;
    HttpRequestOptions options;
    options.method = row.method;
    options.bodyText = "q=1";
    (void)HttpRequest("http://h/p", options);
    ASSERT_EQ(local.exchanges.size(), 1u);
    const Exchange& x = local.exchanges[0];
    EXPECT_EQ(x.request->verb, Text(row.verb));
    EXPECT_EQ(x.send->bodyNull, !row.sendsBody);
    EXPECT_EQ(x.send->body, row.sendsBody ? BytesOf("q=1") : Bytes());
    EXPECT_EQ(x.send->bodyLength, row.sendsBody ? 3u : 0u);
    // The body text is written back only where a body is sent.
    EXPECT_EQ(options.bodyBytes, row.sendsBody ? BytesOf("q=1") : Bytes());
  }
}

TEST_F(HttpRequestTest, BodyBytesWinOverBodyText) {
  struct Row {
    Bytes bodyBytes;
    Text bodyText;
    Bytes sent;
  };
  const Row rows[] = {
      {{'a', 0, 'b'}, "text", {'a', 0, 'b'}},
      {{}, "text", BytesOf("text")},
      {{}, "", {}},
  };
  for (const Row& row : rows) {
    FakeInternet local;
    HttpRequestOptions options;
    options.method = 1;
    options.bodyBytes = row.bodyBytes;
    options.bodyText = row.bodyText;
    (void)HttpRequest("http://h/", options);
    const SendCall& send = *local.exchanges.at(0).send;
    EXPECT_EQ(send.body, row.sent);
    EXPECT_EQ(send.bodyNull, row.sent.empty());
    EXPECT_EQ(send.bodyLength, row.sent.size());
    EXPECT_EQ(options.bodyBytes, row.sent);
  }
}

TEST(HeaderNames, EachNamePieceGetsACapitalFirstByte) {
  struct Row {
    Text in;
    Text out;
  };
  const Row rows[] = {
      {"user-agent:Foo", "User-Agent:Foo"},
      {"x-my-header: a", "X-My-Header: a"},
      {"content-TYPE: text/html", "Content-TYPE: text/html"},
      {"no colon here\r\naccept: */*", "Accept: */*"},
      {"a\r\nb", ""},
      {"", ""},
      {"a: 1\r\n\r\nb: 2", "A: 1\r\nB: 2"},
      {"k:  v:w  ", "K:  v:w  "},  // value and spacing kept byte for byte
      {"x-: v", "X-: v"},           // the piece the split drops comes back with the rest
      {"-a: v", "-A: v"},
      {"a--b: v", "A--B: v"},
      {": v", ": v"},
      {"中文-x: v", "中文-X: v"},   // double-byte characters have no case
  };
  for (const Row& row : rows) EXPECT_EQ(NormalizeHeaderNames(row.in), row.out) << row.in;
}

TEST(HeaderNames, CapitalizeFirstAndValueAfterFirstColon) {
  EXPECT_EQ(CapitalizeFirst("abc"), "Abc");
  EXPECT_EQ(CapitalizeFirst("aBC"), "ABC");
  EXPECT_EQ(CapitalizeFirst(""), "");
  EXPECT_EQ(CapitalizeFirst("1a"), "1a");
  EXPECT_EQ(ValueAfterFirstColon("Name:  a:b  "), "a:b");
  EXPECT_EQ(ValueAfterFirstColon("no colon"), "");
  EXPECT_EQ(ValueAfterFirstColon("x:"), "");
}

TEST_F(HttpRequestTest, DefaultHeadersAreAddedWhereMissing) {
  const Text url = "http://h/x";
  struct Row {
    int method;
    Text headers;
    Text sent;
  };
  const Row rows[] = {
      {0, "", DefaultHeaders(url)},
      // One Accept line whatever its case, and it comes out as "Accept:".
      {0, "accept: text/html", "Accept: text/html\r\nReferer: " + url + "\r\nAccept-Language: zh-cn"},
      {0, "ACCEPT: text/html", "ACCEPT: text/html\r\nReferer: " + url + "\r\nAccept-Language: zh-cn"},
      {0, "Referer: r", "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn"},
      {0, "accept-language: en", "Accept-Language: en\r\nAccept: */*\r\nReferer: " + url},
      {1, "", DefaultHeaders(url) + "\r\nContent-Type: application/x-www-form-urlencoded"},
      {1, "content-type: text/plain", "Content-Type: text/plain\r\nAccept: */*\r\nReferer: " + url +
                                          "\r\nAccept-Language: zh-cn"},
      {3, "", DefaultHeaders(url)},  // only POST gets a content type
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.headers);
    FakeInternet local;
    HttpRequestOptions options;
    options.method = row.method;
    options.headers = row.headers;
    (void)HttpRequest(url, options);
    EXPECT_EQ(local.exchanges.at(0).send->headers, row.sent);
    EXPECT_EQ(local.exchanges.at(0).send->headersLength, row.sent.size());
    EXPECT_EQ(options.headers, row.sent);
  }
}

TEST_F(HttpRequestTest, WithoutNormalisingALowerCaseAcceptStillCounts) {
  HttpRequestOptions options;
  options.normalizeHeaderNames = false;
  options.headers = "accept: text/html";
  const Exchange& x = Run("http://h/", options);
  EXPECT_EQ(x.send->headers, "accept: text/html\r\nReferer: http://h/\r\nAccept-Language: zh-cn");
}

TEST_F(HttpRequestTest, AgentComesFromTheUserAgentLine) {
  struct Row {
    Text headers;
    bool normalize;
    Text agent;
  };
  const Row rows[] = {
      {"", true, kDefaultUserAgent},
      {"user-agent:Foo", true, "Foo"},
      {"X-A: 1\r\nUser-Agent:  Bar Baz  \r\nX-B: 2", true, "Bar Baz"},
      // Not found exactly: the value after the first colon of the whole text.
      {"user-agent: low", false, "low"},
      {"X-A: 1\r\nuser-agent: low", false, "1\r\nuser-agent: low"},
      // An empty value falls back the same way; line breaks are not blanks.
      {"User-Agent:\r\nX-B: 2", true, "\r\nX-B: 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.headers);
    FakeInternet local;
    HttpRequestOptions options;
    options.headers = row.headers;
    options.normalizeHeaderNames = row.normalize;
    (void)HttpRequest("http://h/", options);
    EXPECT_EQ(local.exchanges.at(0).open.agent, row.agent);
  }
  // The line stays among the headers that are sent.
  HttpRequestOptions options;
  options.headers = "user-agent:Foo";
  const Exchange& x = Run("http://h/", options);
  EXPECT_EQ(x.send->headers, "User-Agent:Foo\r\nAccept: */*\r\nReferer: http://h/\r\nAccept-Language: zh-cn");
}

TEST_F(HttpRequestTest, ProxyChoosesAccessTypeAndArguments) {
  struct Row {
    Text url;
    Text proxy;
    std::uint32_t accessType;
    std::optional<Text> proxyArg;
    std::optional<Text> bypassArg;
  };
  const Row rows[] = {
      {"http://h/", "", 1, std::nullopt, std::nullopt},
      {"http://h/", "10.0.0.1:8080", 3, "http=10.0.0.1:8080", ""},
      {"https://h/", "10.0.0.1:8080", 3, "10.0.0.1:8080", ""},
      {"HTTPS://h/", "p:1", 3, "p:1", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url + " " + row.proxy);
    FakeInternet local;
    HttpRequestOptions options;
    options.proxy = row.proxy;
    (void)HttpRequest(row.url, options);
    const OpenCall& open = local.exchanges.at(0).open;
    EXPECT_EQ(open.accessType, row.accessType);
    EXPECT_EQ(open.proxy, row.proxyArg);
    EXPECT_EQ(open.proxyBypass, row.bypassArg);
    EXPECT_EQ(open.flags, 0u);
  }
}

TEST_F(HttpRequestTest, UrlGivesHostPortPathAndSecureFlag) {
  struct Row {
    Text url;
    Text host;
    int port;
    Text path;
    std::uint32_t flags;
  };
  const Row rows[] = {
      {"http://127.0.0.1:8737/?share=a&pwd=b", "127.0.0.1", 8737, "/?share=a&pwd=b", kResolverFlags},
      {"https://Example.COM/Path?Q=1", "example.com", 443, "/Path?Q=1", kSecureFlags},
      {"HTTPS://example.com", "example.com", 443, "/", kSecureFlags},
      {"HTTP://Example.com:8080/x", "example.com", 8080, "/x", kResolverFlags},
      {"https://example.com:8443/", "example.com", 8443, "/", kSecureFlags},
      {"example.com/a/b", "example.com", 80, "/a/b", kResolverFlags},
      {"example.com", "example.com", 80, "/", kResolverFlags},
      {"example.com:81", "example.com", 81, "/", kResolverFlags},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    FakeInternet local;
    HttpRequestOptions options;
    (void)HttpRequest(row.url, options);
    const Exchange& x = local.exchanges.at(0);
    EXPECT_EQ(x.connect->host, row.host);
    EXPECT_EQ(x.connect->port, row.port);
    EXPECT_EQ(x.request->path, row.path);
    EXPECT_EQ(x.request->flags, row.flags);
    EXPECT_EQ(options.headers, DefaultHeaders(row.url));  // the URL is the referrer as given
  }
}

TEST(UrlParts, HostPortAndPathOfUrl) {
  struct Row {
    Text url;
    Text hostWithPort;
    Text host;
    int port;
    Text path;
  };
  const Row rows[] = {
      {"http://A.b:99/X?y", "a.b:99", "a.b", 99, "/X?y"},
      {"https://a.b", "a.b", "a.b", 443, "/"},
      {"a.b:7/", "a.b:7", "a.b", 7, "/"},
      {"httpsfoo.com/", "httpsfoo.com", "httpsfoo.com", 443, "/"},  // the port test reads 5 bytes
      {"http://a.b:x/", "a.b:x", "a.b", 0, "/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(HostOfUrl(row.url, true), row.hostWithPort);
    EXPECT_EQ(HostOfUrl(row.url, false), row.host);
    EXPECT_EQ(PortOfUrl(row.url), row.port);
    EXPECT_EQ(PathOfUrl(row.url), row.path);
  }
}

TEST_F(HttpRequestTest, OptionsSetTheirRequestFlags) {
  struct Row {
    std::optional<Text> cookies;
    bool noRedirect;
    std::uint32_t flags;
  };
  const Row rows[] = {
      {std::nullopt, false, kResolverFlags},
      {Text(), false, kResolverFlags | kNoCookies},  // present, even empty, turns the store off
      {Text("a=1"), false, kResolverFlags | kNoCookies},
      {std::nullopt, true, kResolverFlags | kNoAutoRedirect},
  };
  for (const Row& row : rows) {
    FakeInternet local;
    HttpRequestOptions options;
    options.cookies = row.cookies;
    options.noRedirect = row.noRedirect;
    (void)HttpRequest("http://h/", options);
    EXPECT_EQ(local.exchanges.at(0).request->flags, row.flags);
  }
}

TEST(Cookies, CollectedFromExactSetCookieLines) {
  struct Row {
    Text block;
    Text cookies;
  };
  const Row rows[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n", "a=1; b=2"},
      {"HTTP/1.1 200 OK\r\nset-cookie: a=1\r\n\r\n", ""},
      {"Set-Cookie:a=1\r\n", ""},  // no ": " after the name
      {"Set-Cookie: x=1;\r\nSet-Cookie:  y=2  \r\n", "x=1; y=2"},
      {BlankText(5000), ""},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(CollectCookies(row.block), row.cookies) << row.block;
}

TEST(Cookies, MergeKeepsReplyCookiesFirstAndDropsDeleted) {
  struct Row {
    Text cookies;
    Text newCookies;
    Text merged;
  };
  const Row rows[] = {
      {"a=1; b=2", "b=deleted; c=3", "c=3; a=1"},
      {"", "x=1", "x=1"},
      {"a=1;", "", "a=1"},
      {"a=1; a=1", "", "a=1"},
      {" a=1 ", " b=2; ", "b=2; a=1"},
      {"a=1", "a=2", "a=2"},
      {"a=1", "a=deleted", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cookies + " + " + row.newCookies);
    Text cookies = row.cookies;
    Text newCookies = row.newCookies;
    EXPECT_EQ(MergeCookies(cookies, newCookies), row.merged);
    EXPECT_EQ(cookies, row.merged);
  }
  EXPECT_EQ(CookieName(" sid = 5"), "sid");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_EQ(CookieName("=v"), "");
  EXPECT_EQ(JoinDistinct("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(JoinDistinct("", "; "), "");
}

TEST_F(HttpRequestTest, ReplyCookiesAreCollectedAndMerged) {
  FakeReply reply = FakeInternet::Body("ok");
  reply.headerBlock = "HTTP/1.1 200 OK\r\nSet-Cookie: b=deleted; path=/\r\nSet-Cookie: c=3\r\n\r\n";

  HttpRequestOptions merging;
  merging.cookies = "a=1; b=2";
  const Exchange& x = Run("http://h/", merging, reply);
  EXPECT_EQ(x.send->headers, DefaultHeaders("http://h/") + "\r\nCookie: a=1; b=2");
  EXPECT_EQ(merging.replyHeaders, reply.headerBlock);
  EXPECT_EQ(merging.cookies, Text("c=3; a=1"));
  EXPECT_EQ(merging.newCookies, "c=3; a=1");

  FakeInternet second;
  HttpRequestOptions keeping;
  keeping.cookies = "a=1; b=2";
  keeping.mergeCookies = false;
  second.script.push_back(reply);
  (void)HttpRequest("http://h/", keeping);
  EXPECT_EQ(keeping.cookies, Text("a=1; b=2"));
  EXPECT_EQ(keeping.newCookies, "b=deleted; c=3");

  FakeInternet third;
  HttpRequestOptions absent;
  third.script.push_back(reply);
  (void)HttpRequest("http://h/", absent);
  EXPECT_EQ(absent.cookies, std::nullopt);  // nothing to merge into
  EXPECT_EQ(absent.newCookies, "b=deleted; c=3");
}

TEST_F(HttpRequestTest, CookieHeaderIsAddedEvenWithoutDefaults) {
  struct Row {
    Text cookies;
    Text sent;
  };
  const Row rows[] = {
      {"a=1", "\r\nCookie: a=1"},
      {"Cookie: z=9", "\r\nCookie: z=9"},    // already a header line: appended unchanged
      {"x=1; Cookie: y", "\r\nx=1; Cookie: y"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cookies);
    FakeInternet local;
    HttpRequestOptions options;
    options.addDefaultHeaders = false;
    options.cookies = row.cookies;
    (void)HttpRequest("http://h/", options);
    EXPECT_EQ(local.exchanges.at(0).send->headers, row.sent);
    EXPECT_EQ(local.exchanges.at(0).send->headersLength, row.sent.size());
  }
}

TEST_F(HttpRequestTest, UnreachableHostGivesEmptyBodyAndBlankReplyHeaders) {
  FakeReply reply = FakeInternet::Body("never sent");
  reply.failure = InternetFailure::kSend;
  reply.headerBlock = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n";
  HttpRequestOptions options;
  options.newCookies = "stale=1";
  const Exchange& x = Run("http://unreachable.invalid/", options, reply);
  EXPECT_TRUE(result.empty());
  EXPECT_EQ(options.newCookies, "");
  EXPECT_EQ(options.replyHeaders, BlankText(5000));
  EXPECT_EQ(x.calls.back(), "close internet");
  EXPECT_TRUE(x.ClosedInReverseOrder());
}

TEST_F(HttpRequestTest, HeaderBlockMustFitWithItsTerminator) {
  const Text head = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX-Pad: ";
  struct Row {
    std::size_t blockSize;
    bool fits;
  };
  const Row rows[] = {{4999, true}, {5000, false}, {70000, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.blockSize);
    FakeInternet local;
    FakeReply reply = FakeInternet::Body("body");
    reply.headerBlock = head + Text(row.blockSize - head.size() - 4, 'p') + "\r\n\r\n";
    ASSERT_EQ(reply.headerBlock.size(), row.blockSize);
    local.script.push_back(reply);
    HttpRequestOptions options;
    Bytes body = HttpRequest("http://h/", options);
    EXPECT_EQ(body, BytesOf("body"));
    EXPECT_EQ(options.replyHeaders, row.fits ? reply.headerBlock : BlankText(5000));
    EXPECT_EQ(options.newCookies, row.fits ? "a=1" : "");
  }
}

TEST_F(HttpRequestTest, FailedOpeningClosesWhatWasOpenedAndLeavesOutputsAlone) {
  struct Row {
    InternetFailure failure;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {InternetFailure::kOpen, {"open"}},
      {InternetFailure::kConnect, {"open", "connect", "close internet"}},
      {InternetFailure::kRequest,
       {"open", "connect", "request", "close connection", "close internet"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.calls.size());
    FakeInternet local;
    FakeReply reply = FakeInternet::Body("unused");
    reply.failure = row.failure;
    local.script.push_back(reply);
    HttpRequestOptions options;
    options.method = 1;
    options.headers = "x-a: 1";
    options.cookies = "old=1";
    options.newCookies = "new=1";
    options.replyHeaders = "old reply";
    options.bodyText = "text";
    options.bodyBytes = {9};
    Bytes body = HttpRequest("http://h/", options);
    EXPECT_TRUE(body.empty());
    ASSERT_EQ(local.exchanges.size(), 1u);
    const Exchange& x = local.exchanges[0];
    EXPECT_EQ(x.calls, row.calls);
    EXPECT_TRUE(x.ClosedInReverseOrder());
    EXPECT_TRUE(local.faults.empty());
    EXPECT_EQ(options.headers, "X-A: 1");  // normalised before anything was opened
    EXPECT_EQ(options.cookies, Text("old=1"));
    EXPECT_EQ(options.newCookies, "new=1");
    EXPECT_EQ(options.replyHeaders, "old reply");
    EXPECT_EQ(options.bodyBytes, Bytes{9});
  }
}

TEST_F(HttpRequestTest, FailedReadStillQueriesAndClosesInReverse) {
  FakeReply reply = FakeInternet::Body(std::string(3000, 'z'));
  reply.readLimit = 500;
  reply.readFailsAfter = 1500;
  HttpRequestOptions options;
  const Exchange& x = Run("http://h/", options, reply);
  EXPECT_EQ(result, Bytes(1500, 'z'));
  EXPECT_EQ(x.calls, (std::vector<std::string>{"open", "connect", "request", "option", "send", "read",
                                               "query", "close request", "close connection",
                                               "close internet"}));
}

// The error is the failed call's, taken right after it; what fails after it (reads on a
// request that was never sent) does not replace it.
TEST_F(HttpRequestTest, ErrorIsTheFirstFailedCallsLastError) {
  struct Row {
    const char* what;
    InternetFailure failure;
    std::uint32_t lastError;
    std::optional<std::size_t> readFailsAfter;
    std::uint32_t expected;
  };
  const Row rows[] = {
      {"success", InternetFailure::kNone, 12045, {}, 0},
      {"open", InternetFailure::kOpen, 12001, {}, 12001},
      {"connect", InternetFailure::kConnect, 12007, {}, 12007},
      {"request", InternetFailure::kRequest, 12006, {}, 12006},
      {"send refused for the certificate", InternetFailure::kSend, 12045, {}, 12045},
      {"send, no error given", InternetFailure::kSend, 0, {}, 12029},
      {"read cut short", InternetFailure::kNone, 12030, 10, 12030},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    internet.Reset();
    FakeReply reply = FakeInternet::Body("0123456789abcdef");
    reply.failure = row.failure;
    reply.error = row.lastError;
    reply.readFailsAfter = row.readFailsAfter;
    HttpRequestOptions options;
    options.error = 77;  // a value from an earlier exchange goes
    Run("https://127.0.0.1:8754/?share=a&pwd=b", options, reply);
    EXPECT_EQ(options.error, row.expected);
  }
}

TEST(FailureText, NamesTheCertificateProblem) {
  struct Row {
    std::uint32_t error;
    bool certificate;
    Text expected;
  };
  const Row rows[] = {
      {12045, true, "服务器证书不是受信任的机构颁发的，已停止连接（错误12045）"},
      {12038, true, "服务器证书上的名字与服务器地址不符，已停止连接（错误12038）"},
      {12037, true, "服务器证书已过期或尚未生效，已停止连接（错误12037）"},
      {12180, true, "服务器证书的签名太弱，已停止连接（错误12180）"},
      {12169, true, "服务器证书无效，已停止连接（错误12169）"},
      {12170, true, "服务器证书已被吊销，已停止连接（错误12170）"},
      {12057, true, "无法确认服务器证书是否已被吊销，已停止连接（错误12057）"},
      {12056, true, "无法确认服务器证书是否已被吊销，已停止连接（错误12056）"},
      {12055, true, "服务器证书有多处问题，已停止连接（错误12055）"},
      // Not the certificate: the attempts go on as for any server that does not answer.
      {12029, false, "服务器连接失败（错误12029）"},
      {12157, false, "服务器连接失败（错误12157）"},  // the TLS channel itself
      {12044, false, "服务器连接失败（错误12044）"},  // a client certificate asked for
      {0, false, "服务器连接失败"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsCertificateError(row.error), row.certificate) << row.error;
    EXPECT_EQ(FailureText(row.error), row.expected) << row.error;
  }
}

TEST_F(HttpRequestTest, WithoutAnInstalledLibraryNothingHappens) {
  Installed().internet = nullptr;
  HttpRequestOptions options;
  EXPECT_TRUE(HttpRequest("http://h/", options).empty());
  Installed().internet = &internet;
  EXPECT_TRUE(internet.exchanges.empty());
}

}  // namespace
}  // namespace qv
