#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fake_internet.h"
#include "fakes/fake_worker.h"
#include "platform/codepage.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

using testing::FakeCancelScope;
using testing::FakeInternet;
using testing::FakeReply;
using testing::InternetFailure;

// Literals in this file are code page 936; u8 literals stay UTF-8, as the
// resolver sends them.
Text Utf8(std::u8string_view text) { return Text(text.begin(), text.end()); }
FakeReply Utf8Page(std::u8string_view page) { return FakeInternet::Body(Utf8(page)); }

TEST(ResolverFragment, TheBytesBetweenTheMarkersInCodePage936) {
  struct Row {
    const char* name;
    Text page;
    Text fragment;
  };
  Text zeroInside = Utf8(u8"<!-- 你的HTML代码 -->before");
  zeroInside.push_back('\0');
  zeroInside += "after<script src=a.js>";
  const Row rows[] = {
      {"first start, then the next end",
       Utf8(u8"<script src=early.js><!-- 你的HTML代码 --><a href=\"x\">下载 文件</a>\r\n"
            u8"<script src=one.js><!-- 你的HTML代码 -->again<script src=two.js>"),
       "<a href=\"x\">下载 文件</a>\r\n"},
      // The emoji has no code page 936 form: the default character for each unit.
      {"chinese converted", Utf8(u8"<!-- 你的HTML代码 --><p>提取码：x7yz 表情😀</p><script src"),
       "<p>提取码：x7yz 表情?" "?</p>"},
      {"no start marker", Utf8(u8"<html>fragment<script src=a.js></script></html>"), ""},
      {"no end marker", Utf8(u8"<!-- 你的HTML代码 -->fragment</html>"), ""},
      {"end marker only before start", Utf8(u8"<script src=a.js><!-- 你的HTML代码 -->fragment"), ""},
      {"empty fragment", Utf8(u8"<!-- 你的HTML代码 --><script src=a.js>"), ""},
      {"start marker in other case", Utf8(u8"<!-- 你的html代码 -->x<script src=a.js>"), ""},
      {"empty page", "", ""},
      // A page ends at its first zero byte, and the end marker with it.
      {"zero byte", zeroInside, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(ResolverFragment(row.page), row.fragment) << row.name;
}

TEST(ResolverRequest, OneGetWithTheQueryTimeOutsAndDefaultHeaders) {
  FakeInternet internet;
  internet.reply = Utf8Page(u8"<!-- 你的HTML代码 -->ok<script src");
  FakeCancelScope scope;
  const Text builtIn = ResolverBase();
  SetResolverBase("http://resolver.test:8080");

  const ResolverReply reply = FetchResolverReply("1AbCd", "x7yz", &scope);
  SetResolverBase(builtIn);

  EXPECT_EQ(reply.fragment, "ok");
  EXPECT_EQ(reply.error, 0u);
  ASSERT_EQ(internet.exchanges.size(), 1u);
  const testing::Exchange& exchange = internet.exchanges[0];
  EXPECT_EQ(exchange.connect->host, Text("resolver.test"));
  EXPECT_EQ(exchange.connect->port, 8080);
  EXPECT_EQ(exchange.request->verb, Text("GET"));
  EXPECT_EQ(exchange.request->path, Text("/?share=1AbCd&pwd=x7yz"));
  EXPECT_EQ(exchange.send->headers,
            "Accept: */*\r\nReferer: http://resolver.test:8080/?share=1AbCd&pwd=x7yz\r\n"
            "Accept-Language: zh-cn");
  // INTERNET_OPTION_CONNECT_TIMEOUT, _SEND_TIMEOUT and _RECEIVE_TIMEOUT on the request.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> timeouts;
  for (const testing::OptionCall& option : exchange.options) {
    if (option.option == 2 || option.option == 5 || option.option == 6) {
      EXPECT_TRUE(option.onRequest);
      EXPECT_EQ(option.length, 4u);
      timeouts.emplace_back(option.option, option.value);
    }
  }
  // A reply that takes 10 s still arrives; connecting and sending take no time.
  EXPECT_EQ(timeouts, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                          {2, 10000}, {5, 10000}, {6, 20000}}));
  EXPECT_TRUE(exchange.ClosedInReverseOrder());
  EXPECT_FALSE(scope.hookRan);
  EXPECT_TRUE(internet.faults.empty());
}

TEST(ResolverRequest, IdentifierAndCodeCannotBreakTheQuery) {
  FakeInternet internet;
  internet.reply = Utf8Page(u8"x");
  const struct {
    Text shareId;
    Text code;
    Text path;
  } rows[] = {
      {"a&pwd=x", "1 #2", "/?share=a%26pwd%3Dx&pwd=1%20%232"},
      {"abc", "", "/?share=abc&pwd="},  // no code: still asked, with an empty one
  };
  for (const auto& row : rows) {
    internet.Reset();
    EXPECT_EQ(FetchResolverReply(row.shareId, row.code, nullptr).fragment, "");
    ASSERT_EQ(internet.exchanges.size(), 1u);
    EXPECT_EQ(internet.exchanges[0].request->path, row.path);
  }
}

TEST(ResolverRequest, ACancelledScopeClosesTheRequestOnceAndAsksNothingMore) {
  FakeInternet internet;
  internet.reply = Utf8Page(u8"<!-- 你的HTML代码 -->ok<script src");

  // Cancelled before the request is armed: the hook runs at once, nothing is sent.
  FakeCancelScope before;
  before.Cancel();
  EXPECT_EQ(FetchResolverReply("abc", "1234", &before).fragment, "");
  EXPECT_TRUE(internet.exchanges.empty());

  // Cancelled while the request is out: the hook closes the request handle, and the
  // routine closes the rest without touching that handle again.
  internet.Reset();
  FakeCancelScope during;
  internet.onSend = [&] { during.Cancel(); };
  EXPECT_EQ(FetchResolverReply("abc", "1234", &during).fragment, "");
  EXPECT_TRUE(during.hookRan);
  ASSERT_EQ(internet.exchanges.size(), 1u);
  const std::vector<std::string> tail(internet.exchanges[0].calls.end() - 4,
                                      internet.exchanges[0].calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"send", "close request", "close connection",
                                            "close internet"}));
  EXPECT_TRUE(internet.exchanges[0].ClosedInReverseOrder());
  EXPECT_TRUE(internet.faults.empty()) << internet.faults.front();
}

TEST(PercentEncoding, EveryByteOutsideTheUnreservedSetIsEscaped) {
  struct Row {
    Text in;
    Text out;
  };
  const Row rows[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"&=?#/%+", "%26%3D%3F%23%2F%25%2B"},
      {"中", "%D6%D0"},  // code page 936 bytes, not UTF-8
      {"\x01\x7F\x80\xFF", "%01%7F%80%FF"},
  };
  for (const Row& row : rows) EXPECT_EQ(PercentEncode(row.in), row.out) << row.in;
}

struct CodePageRow {
  const char* name;
  Text utf8;
  Text ansi;
};

TEST(CodePage, Utf8BecomesCodePage936) {
  const CodePageRow rows[] = {
      {"empty", "", ""},
      {"ascii", "abc 123", "abc 123"},
      {"chinese", Utf8(u8"你的HTML代码"), "你的HTML代码"},
      {"punctuation", Utf8(u8"提取码：1234（空）……"), "提取码：1234（空）……"},
      {"bytes of 中文", Utf8(u8"中文"), "\xD6\xD0\xCE\xC4"},
      {"euro sign", Utf8(u8"€"), "\x80"},
      {"missing in 936, beyond U+FFFF", Utf8(u8"a😀b"), "a??b"},
      {"hangul", Utf8(u8"한"), "?"},
  };
  for (const CodePageRow& row : rows) EXPECT_EQ(Utf8ToAnsi(row.utf8), row.ansi) << row.name;
}

TEST(CodePage, MalformedUtf8BecomesOneQuestionMarkPerMaximalSubpart) {
  const CodePageRow rows[] = {
      {"stray lead byte", "\xFF", "?"},
      {"lone continuation", "a\x80z", "a?z"},
      {"cut at the end", "a\xE4\xB8", "a?"},
      {"cut in the middle", "\xE4\xB8" "a", "?a"},
      {"four-byte start cut short", "\xF0\x9F\x98" "x", "?x"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"good after bad", Text("\xFE") + Utf8(u8"中"), "?中"},
  };
  for (const CodePageRow& row : rows) EXPECT_EQ(Utf8ToAnsi(row.utf8), row.ansi) << row.name;
}

TEST(CodePage, InputEndsAtItsFirstZeroByte) {
  EXPECT_EQ(Utf8ToAnsi(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(Utf8ToAnsi(std::string_view("\0cd", 3)), "");
}

}  // namespace
}  // namespace qv
