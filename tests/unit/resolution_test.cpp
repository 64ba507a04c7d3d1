#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fakes/fake_internet.h"
#include "fakes/fake_waits.h"
#include "platform/codepage.h"
#include "resolver/resolver.h"

namespace qv {
namespace {

using testing::FakeDesktop;
using testing::FakeInternet;
using testing::FakeReply;
using testing::FakeWaits;
using testing::InternetFailure;

// Literals in this file are code page 936; u8 literals stay UTF-8, as the
// resolver sends them.
Text Utf8(std::u8string_view text) { return Text(text.begin(), text.end()); }
FakeReply Utf8Page(std::u8string_view page) { return FakeInternet::Body(Utf8(page)); }

const Text kStarted = "度娘网盘分享链接识别成功，服务器正在处理……";
const Text kSucceeded = "服务器识别成功，请查看下发结果（返回空可能链接失效）";
const Text kWaiting = "服务器尚未加载完毕，敬请等待……\r\n";
const Text kNoAnswer = "服务器没有反应，关闭后稍后再试……";
constexpr std::int64_t kThreeSeconds = -30000000;

class ResolutionTest : public ::testing::Test {
 protected:
  ResolutionTest() { desktop.visible = false; }

  void TearDown() override { EXPECT_TRUE(internet.faults.empty()); }

  std::vector<Text> Writes() const {
    return desktop.document ? desktop.document->writes : std::vector<Text>{};
  }

  FakeDesktop desktop;
  FakeInternet internet;
  FakeWaits waits{&desktop.clock};
};

TEST_F(ResolutionTest, FragmentIsWrittenOnceAfterTheFirstWait) {
  internet.reply = Utf8Page(
      u8"<html><script src=early.js></script><!-- 你的HTML代码 --><a href=\"x\">下载 文件</a>\r\n"
      u8"<script src=one.js></script><!-- 你的HTML代码 -->again<script src=two.js>");
  std::size_t writesDuringWait = 99;
  waits.whileWaiting = [&](std::size_t) { writesDuringWait = desktop.document->writes.size(); };

  RunResolution("1AbCd", "x7yz");

  EXPECT_EQ(Writes(), std::vector<Text>{"<a href=\"x\">下载 文件</a>\r\n"});
  EXPECT_EQ(desktop.LogMessages(), (std::vector<Text>{kStarted, kSucceeded}));
  EXPECT_EQ(waits.dueTimes, std::vector<std::int64_t>{kThreeSeconds});
  EXPECT_EQ(writesDuringWait, 0u);
  EXPECT_TRUE(desktop.visible);
  ASSERT_FALSE(desktop.events.empty());
  EXPECT_EQ(desktop.events.front(), "show window");
  ASSERT_EQ(internet.exchanges.size(), 1u);
  EXPECT_EQ(internet.exchanges[0].request->verb, Text("GET"));
  EXPECT_EQ(internet.exchanges[0].request->path, Text("/?share=1AbCd&pwd=x7yz"));
  EXPECT_EQ(internet.exchanges[0].send->headers,
            "Accept: */*\r\nReferer: " + ResolverUrl("1AbCd", "x7yz") + "\r\nAccept-Language: zh-cn");
}

TEST_F(ResolutionTest, UnusablePageGivesFiveWaitingAttemptsEachWithItsOwnRequest) {
  struct Row {
    const char* name;
    FakeReply reply;
  };
  FakeReply unreachable = Utf8Page(u8"<!-- 你的HTML代码 -->never<script src");
  unreachable.failure = InternetFailure::kSend;
  const Row rows[] = {
      {"no start marker", Utf8Page(u8"<html>fragment<script src=a.js></script></html>")},
      {"no end marker", Utf8Page(u8"<!-- 你的HTML代码 -->fragment</html>")},
      {"end marker only before start", Utf8Page(u8"<script src=a.js><!-- 你的HTML代码 -->fragment")},
      {"empty fragment", Utf8Page(u8"<!-- 你的HTML代码 --><script src=a.js>")},
      {"start marker in other case", Utf8Page(u8"<!-- 你的html代码 -->x<script src=a.js>")},
      {"empty reply", FakeInternet::Body("")},
      {"unreachable", unreachable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeDesktop local;
    FakeInternet localInternet;
    FakeWaits localWaits;
    localInternet.reply = row.reply;

    RunResolution("abc", "1234");

    EXPECT_EQ(local.document->writes, std::vector<Text>(5, kWaiting));
    std::vector<Text> expectedLog{kStarted};
    expectedLog.insert(expectedLog.end(), 5, kNoAnswer);
    EXPECT_EQ(local.LogMessages(), expectedLog);
    EXPECT_EQ(localWaits.dueTimes, std::vector<std::int64_t>(6, kThreeSeconds));
    ASSERT_EQ(localInternet.exchanges.size(), 5u);
    for (const testing::Exchange& exchange : localInternet.exchanges) {
      EXPECT_EQ(exchange.request->path, Text("/?share=abc&pwd=1234"));
    }
  }
}

// A resolver that is still working answers without the fragment first; the run asks
// again after each wait and shows the page that finally has it.
TEST_F(ResolutionTest, EachAttemptAfterAFailedOneRequestsThePageAgain) {
  struct Row {
    int readyOnRequest;
    bool shown;
  };
  const Row rows[] = {{1, true}, {3, true}, {5, true}, {6, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.readyOnRequest);
    FakeDesktop local;
    FakeInternet localInternet;
    FakeWaits localWaits;
    for (int i = 1; i < row.readyOnRequest; ++i) localInternet.script.push_back(Utf8Page(u8"处理中"));
    localInternet.reply = Utf8Page(u8"<!-- 你的HTML代码 -->文件列表<script src=a.js>");
    std::vector<std::size_t> requestsBeforeWait;
    localWaits.whileWaiting = [&](std::size_t) { requestsBeforeWait.push_back(localInternet.exchanges.size()); };

    RunResolution("abc", "1234");

    const std::size_t failed = static_cast<std::size_t>(std::min(row.readyOnRequest - 1, 5));
    std::vector<Text> writes(failed, kWaiting);
    std::vector<Text> log{kStarted};
    log.insert(log.end(), failed, kNoAnswer);
    if (row.shown) {
      writes.push_back("文件列表");
      log.push_back(kSucceeded);
    }
    EXPECT_EQ(local.document->writes, writes);
    EXPECT_EQ(local.LogMessages(), log);
    EXPECT_EQ(localInternet.exchanges.size(), std::min<std::size_t>(row.readyOnRequest, 5));
    // The first wait follows the first request; the wait after failed attempt n
    // comes before request n + 1.
    for (std::size_t i = 0; i < requestsBeforeWait.size(); ++i) {
      EXPECT_EQ(requestsBeforeWait[i], std::max<std::size_t>(i, 1)) << i;
    }
  }
}

TEST_F(ResolutionTest, RefusedCertificateEndsTheRunWithItsLogLine) {
  struct Row {
    const char* what;
    std::deque<FakeReply> script;
    std::size_t requests;
    std::vector<Text> log;
    std::size_t waits;
  };
  FakeReply refused = Utf8Page(u8"<!-- 你的HTML代码 -->never<script src");
  refused.failure = InternetFailure::kSend;
  refused.error = 12045;
  FakeReply waiting = Utf8Page(u8"still working");
  const Text unknownIssuer = FailureText(12045);
  const Row rows[] = {
      {"on the first request", {refused}, 1, {kStarted, unknownIssuer}, 0},
      {"on a later attempt", {waiting, refused}, 2, {kStarted, kNoAnswer, unknownIssuer}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    internet.Reset();
    internet.script = row.script;
    waits.dueTimes.clear();
    const std::size_t before = desktop.LogMessages().size();
    RunResolution("1AbCd", "x7yz");
    EXPECT_EQ(internet.exchanges.size(), row.requests);
    const std::vector<Text> log = desktop.LogMessages();
    EXPECT_EQ(std::vector<Text>(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
              row.log);
    EXPECT_EQ(waits.dueTimes.size(), row.waits);
  }
}

TEST_F(ResolutionTest, AttemptsAlternateWriteLogAndWait) {
  internet.reply = Utf8Page(u8"nothing useful");
  waits.whileWaiting = [&](std::size_t index) {
    desktop.events.push_back("wait " + std::to_string(index));
  };
  RunResolution("abc", "1234");
  std::vector<std::string> expected{"show window", "log: " + kStarted, "wait 0"};
  for (int i = 1; i <= 5; ++i) {
    expected.push_back("log: " + kNoAnswer);
    expected.push_back("wait " + std::to_string(i));
  }
  EXPECT_EQ(desktop.events, expected);
  EXPECT_EQ(waits.elapsed, 6 * 30000000);
}

TEST_F(ResolutionTest, DocumentIsTakenOnceAfterTheFirstWait) {
  internet.reply = Utf8Page(u8"no fragment");
  auto before = desktop.document;
  auto during = std::make_shared<testing::FakeDocument>();
  auto later = std::make_shared<testing::FakeDocument>();
  // The box gets a new document during the first wait and again during the second.
  waits.whileWaiting = [&](std::size_t index) {
    if (index == 0) desktop.document = during;
    if (index == 1) desktop.document = later;
  };
  RunResolution("abc", "1234");
  EXPECT_TRUE(before->writes.empty());
  EXPECT_EQ(during->writes, std::vector<Text>(5, kWaiting));
  EXPECT_TRUE(later->writes.empty());
}

TEST_F(ResolutionTest, WithoutADocumentTheRunStillLogs) {
  desktop.document = nullptr;
  internet.script.push_back(Utf8Page(u8"<!-- 你的HTML代码 -->ok<script src"));
  internet.reply = Utf8Page(u8"no fragment");

  RunResolution("abc", "1234");
  EXPECT_EQ(desktop.LogMessages(), (std::vector<Text>{kStarted, kSucceeded}));

  RunResolution("abc", "1234");
  EXPECT_EQ(desktop.LogMessages().size(), 2u + 1 + 5);
  EXPECT_EQ(desktop.LogMessages().back(), kNoAnswer);
}

TEST_F(ResolutionTest, ChineseReplyArrivesInCodePage936) {
  internet.reply = Utf8Page(
      u8"<!-- 你的HTML代码 --><p>分享标识：1AbC 提取码：x7yz</p><p>表情😀结束</p><script src=a.js>");
  RunResolution("1AbC", "x7yz");
  // The emoji has no code page 936 form: the default character for each of its
  // two UTF-16 units.
  EXPECT_EQ(Writes(), std::vector<Text>{"<p>分享标识：1AbC 提取码：x7yz</p><p>表情??结束</p>"});
  EXPECT_EQ(Writes()[0].substr(3, 2), "\xB7\xD6");  // 分 in code page 936
}

TEST_F(ResolutionTest, ReplyIsReadUpToItsFirstZeroByte) {
  FakeReply reply = Utf8Page(u8"<!-- 你的HTML代码 -->before");
  reply.body.push_back(0);
  Text rest = "after<script src=a.js>";
  reply.body.insert(reply.body.end(), rest.begin(), rest.end());
  internet.reply = reply;
  RunResolution("abc", "1234");
  EXPECT_EQ(Writes(), std::vector<Text>(5, kWaiting));
}

TEST_F(ResolutionTest, EmptyCodeStillSendsTheRequest) {
  internet.reply = Utf8Page(u8"<!-- 你的HTML代码 -->x<script src");
  RunResolution("abc", "");
  ASSERT_EQ(internet.exchanges.size(), 1u);
  EXPECT_EQ(internet.exchanges[0].request->path, Text("/?share=abc&pwd="));
  Text url = ResolverUrl("abc", "");
  EXPECT_TRUE(url.ends_with("/?share=abc&pwd=")) << url;
  EXPECT_EQ(internet.exchanges[0].send->headers,
            "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn");
}

TEST_F(ResolutionTest, EmptyShareIdDoesNothing) {
  RunResolution("", "1234");
  EXPECT_TRUE(internet.exchanges.empty());
  EXPECT_TRUE(desktop.events.empty());
  EXPECT_TRUE(desktop.logBox.empty());
  EXPECT_TRUE(waits.dueTimes.empty());
  EXPECT_FALSE(desktop.visible);
  EXPECT_TRUE(Writes().empty());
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

TEST_F(ResolutionTest, IdentifierAndCodeCannotBreakTheQuery) {
  internet.reply = Utf8Page(u8"x");
  RunResolution("a&pwd=x", "1 #2");
  EXPECT_EQ(internet.exchanges.at(0).request->path, Text("/?share=a%26pwd%3Dx&pwd=1%20%232"));
  Text url = ResolverUrl("a&pwd=x", "1 #2");
  EXPECT_EQ(url.substr(0, 7), "http://");
  EXPECT_EQ(url.substr(url.find("/?")), "/?share=a%26pwd%3Dx&pwd=1%20%232");
}

TEST_F(ResolutionTest, NestedRunFinishesInsideTheOuterWait) {
  internet.script.push_back(Utf8Page(u8"outer page without fragment"));
  internet.script.push_back(Utf8Page(u8"<!-- 你的HTML代码 -->inner<script src"));
  internet.reply = Utf8Page(u8"outer page still without fragment");
  // A link arriving during the outer run's first wait starts a second run there.
  waits.whileWaiting = [&](std::size_t index) {
    if (index == 0) RunResolution("inner", "2222");
  };

  RunResolution("outer", "1111");

  std::vector<Text> expectedLog{kStarted, kStarted, kSucceeded};
  expectedLog.insert(expectedLog.end(), 5, kNoAnswer);
  EXPECT_EQ(desktop.LogMessages(), expectedLog);
  std::vector<Text> expectedWrites{"inner"};
  expectedWrites.insert(expectedWrites.end(), 5, kWaiting);
  EXPECT_EQ(Writes(), expectedWrites);
  ASSERT_EQ(internet.exchanges.size(), 2u + 4);
  EXPECT_EQ(internet.exchanges[0].request->path, Text("/?share=outer&pwd=1111"));
  EXPECT_EQ(internet.exchanges[1].request->path, Text("/?share=inner&pwd=2222"));
  for (std::size_t i = 2; i < internet.exchanges.size(); ++i) {
    EXPECT_EQ(internet.exchanges[i].request->path, Text("/?share=outer&pwd=1111")) << i;
  }
  EXPECT_EQ(waits.dueTimes.size(), 1u + 1 + 5);
}

TEST(PumpingWait, DueTimeTable) {
  struct Row {
    std::int32_t amount;
    std::int64_t unit;
    std::int64_t due;
  };
  const Row rows[] = {
      {3, 1, -30000000},
      {0, 1, 0},
      {1500, 0, -15000000},          // milliseconds
      {1, 1, -10000000},             // seconds
      {2, 2, -1200000000},           // minutes
      {3, 3, -108000000000},         // hours
      {5, 7, -350000},               // any other unit is that many milliseconds
      {2, 1000, -20000000},
      {-3, 1, 30000000},
      {std::numeric_limits<std::int32_t>::max(), 3, std::numeric_limits<std::int64_t>::min()},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PumpingDueTime(row.amount, row.unit), row.due) << row.amount << " x " << row.unit;
  }
}

TEST(PumpingWait, WaitsTheInstalledWayAndAnswersTrue) {
  FakeWaits waits;
  EXPECT_TRUE(WaitPumping(2, 2));
  EXPECT_EQ(waits.dueTimes, std::vector<std::int64_t>{-1200000000});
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
