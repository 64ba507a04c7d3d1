#include "links/links.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/share_texts.h"
#include "fakes/fake_desktop.h"
#include "fakes/pasted_text.h"
#include "platform/codepage.h"
#include "ui/handlers.h"

namespace qv {
namespace {

using testing::FakeDesktop;
using Events = std::vector<std::string>;

const Text kShort = "https://pan.baidu.com/s/";
const Text kInit = "https://pan.baidu.com/share/init?surl=";

const Text kM1 =
    "大侠！！！请留步！！！\r\n确定这是度娘网盘的分享链接吗？？？\r\n你是猴子派来的……吧！你懂得！！";
const Text kM2 =
    "大侠！！！请留步！！！\r\n大侠！！！原谅我不够智能！！！\r\n俺没有读出你的度娘网盘分享链接~_~\r\n"
    "确定这是度娘网盘的分享链接吗？？？";
const Text kM3 = "大侠！！！原谅我不够智能！！！\r\n俺没有读出你的度娘网盘分享链接~_~\r\n嘿嘿！来掐我吧！！";
const Text kL1 = "应该不是度娘网盘的分享链接！";
const Text kL2 = "度娘网盘分享链接没有识别成功……";

struct RecognizedRow {
  Text t;
  Text shareId;
  Text code;
};

TEST(RecognizeShareLink, HandsOverIdentifierAndCodeOfEveryNotation) {
  const RecognizedRow rows[] = {
      {"a链接:" + kShort + "1AbCdEf提取码:wxyz", "1AbCdEf", "wxyz"},
      {"a" + kShort + "1AbCdEf#wxyz", "1AbCdEf", "wxyz"},
      {"a" + kShort + "1AbCdEfGh", "1AbCdEfGh", ""},
      {"a" + kInit + "AbCdEf提取码:wxyz", "1AbCdEf", "wxyz"},
      {"a" + kInit + "AbCdEf#wxyz", "1AbCdEf", "wxyz"},
      {"a" + kInit + "AbCdEfGh", "1AbCdEfGh", ""},
      // A code after a label is cut to four; the identifier ends at the label.
      {"a" + kShort + "1AbCdEf提取码:wxyz后面的话", "1AbCdEf", "wxyz"},
      {"a" + kShort + "1AbCdEf提取码:wxyz12", "1AbCdEf", "wxyz"},
      // After "#" only exactly four letters or digits are a code.
      {"a" + kShort + "1AbCdEf#a中文", "1AbCdEf", ""},
      {"a" + kInit + "AbCdEf#xyz", "1AbCdEf", ""},
      // A short code after a label: kept in the short form, dropped in the init form.
      {"a" + kShort + "1AbCdEf提取码:xyz", "1AbCdEf", "xyz"},
      {"a" + kInit + "AbCdEf提取码:xyz", "1AbCdEf", ""},
      {"a" + kShort + "1AbCdEf提取码:wx#yz", "1AbCdEf", "wx"},
      // The shortest identifier.
      {"a" + kShort + "abcdef", "abcdef", ""},
      // A label with nothing after it, and "#" with nothing after it.
      {"a" + kShort + "1AbCdEf提取码:", "1AbCdEf", ""},
      {"a" + kInit + "1AbCdEf#", "11AbCdEf", ""},
      // Text after a link is not part of its identifier.
      {"a" + kShort + "1AbCdEf看这里", "1AbCdEf", ""},
      {"a" + kShort + "1AbCdEf", "1AbCdEf", ""},
      // Other accepted spellings of the origin.
      {"aHTTPS://PAN.BAIDU.COM/s/1AbCdEf", "1AbCdEf", ""},
      {"ahttp://pan.baidu.com/s/1AbCdEf", "1AbCdEf", ""},
  };
  for (const RecognizedRow& row : rows) {
    FakeDesktop desk;
    desk.linkBox = "untouched";
    RecognizeShareLink(row.t);
    EXPECT_EQ(desk.events, Events{"resolve: " + row.shareId + " " + row.code}) << row.t;
    EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{row.shareId, row.code}})) << row.t;
    EXPECT_EQ(desk.linkBox, "untouched");
    EXPECT_EQ(LastLinkMarker, "所需字符串");
  }
}

// The threshold reads the normalised t; the link is read from the text as given.
TEST(RecognizeShareLink, ReadsTheGivenTextAndMeasuresT) {
  FakeDesktop desk;
  const Text given = "链接: https://pan.baidu.com/s/1AbCdEf 提取码: wxyz";
  RecognizeShareLink("a链接:https://pan.baidu.com/s/1AbCdEf提取码:wxyz", given);
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{"1AbCdEf", "wxyz"}}));

  FakeDesktop quiet;
  RecognizeShareLink("a" + std::string(21, 'x'), given);
  EXPECT_TRUE(quiet.events.empty());
  EXPECT_EQ(LastLinkMarker, "所需字符串");
}

struct FailureRow {
  Text t;
  Events events;
};

TEST(RecognizeShareLink, ReportsEveryFailureInItsOrder) {
  const Events noOrigin = {"message: " + kM1, "log: " + kL1,
                           // The emptied box runs the intake again, nested; the
                           // recognizer then gets "a" and stays silent.
                           "set 编辑框1: ", "log: 已获取："};
  const Events noForm = {"message: " + kM2, "log: " + kL2};
  const Events noIdentifier = {"message: " + kM3, "log: " + kL2};
  const FailureRow rows[] = {
      {"a", {}},
      {"a" + std::string(21, 'x'), {}},  // 22 bytes: still being typed
      {"a" + std::string(22, 'x'), noOrigin},
      {"ahttps://pan.baidu.com.example.org/s/1AbCdEf", noOrigin},
      {"ahttps://eyun.baidu.com/s/1AbCdEfGh", noOrigin},
      {"ahttps://fakepan.baidu.com/s/1AbCdEf", noOrigin},
      {"ahttps://pan.baidu.com/disk/home", noForm},
      {"ahttps://pan.baidu.com/S/1AbCdEf", noForm},
      {"ahttps://pan.baidu.com/e/1AbCdEfGh", noForm},
      {"ahttps://pan.baidu.com/share/link?shareid=12345&uk=678", noForm},
      {"a" + kShort + "abcde", noIdentifier},
      {"a" + kInit + "abcde", noIdentifier},
      {"a" + kShort + "1AbCd 看这里还有很多字", noIdentifier},
      // Nothing, or only prefixes, after the first prefix.
      {"a" + kShort, noIdentifier},
      {"a" + kShort + kShort, noIdentifier},
      {"a" + kInit, noIdentifier},
      {"a" + kShort + "提取码:wxyz", noIdentifier},
      {"a" + kShort + "######", noIdentifier},
      {"a" + kShort + "提取码:提取码:", noIdentifier},
      {"a" + kShort + "?pwd=ab12", noIdentifier},
      {"a" + kShort + "&x=1提取码:wxyz", noIdentifier},
  };
  for (const FailureRow& row : rows) {
    FakeDesktop desk;
    desk.linkBox = row.t.substr(1);
    RecognizeShareLink(row.t);
    EXPECT_EQ(desk.events, row.events) << row.t;
    EXPECT_TRUE(desk.resolutions.empty()) << row.t;
    EXPECT_EQ(LastLinkMarker, "所需字符串") << row.t;
    if (row.events != noOrigin) {
      EXPECT_EQ(desk.linkBox, row.t.substr(1)) << row.t;
    }
  }
}

TEST(RecognizeShareLink, LogsOnlyAfterTheMessageBoxIsClosed) {
  FakeDesktop desk;
  Text logWhileOpen = "not shown";
  desk.whileMessageOpen = [&](const Text&) { logWhileOpen = desk.logBox; };
  RecognizeShareLink("a" + kShort + "abc");
  EXPECT_EQ(logWhileOpen, "");
  EXPECT_EQ(desk.LogMessages(), std::vector<Text>{kL2});
}

TEST(RecognizeShareLink, RunsInsideAMessageBoxLeaveTheOuterRunAlone) {
  FakeDesktop desk;
  desk.whileMessageOpen = [&](const Text&) {
    desk.whileMessageOpen = nullptr;
    RecognizeShareLink("a" + kShort + "1Inner#abcd");
  };
  RecognizeShareLink("ahttps://pan.baidu.com/home");
  EXPECT_EQ(desk.events, (Events{"message: " + kM2, "resolve: 1Inner abcd", "log: " + kL2}));
}

// Today's share texts carry the code in the link's query too.
struct ModernRow {
  Text copied;
  Text shareId;
  Text code;
};

const ModernRow kModernRows[] = {
    {"通过网盘分享的文件：报告.pdf\n链接: https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv?pwd=ab12 提取码: ab12\n"
     "--来自百度网盘超级会员v5的分享",
     "1AbCdEfGhIjKlMnOpQrStUv", "ab12"},
    {"https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv?pwd=ab12", "1AbCdEfGhIjKlMnOpQrStUv", "ab12"},
    {"https://pan.baidu.com/s/1AbCdEfGh?pwd=ab12345", "1AbCdEfGh", "ab12"},
    {"https://pan.baidu.com/s/1AbCdEfGh?pwd=ab&from=x", "1AbCdEfGh", "ab"},
    {"https://pan.baidu.com/s/1AbCdEfGh?from=x&pwd=wxyz", "1AbCdEfGh", "wxyz"},
    {"https://pan.baidu.com/s/1AbCdEfGh?from=x", "1AbCdEfGh", ""},
    // The query's code comes before any other.
    {"https://pan.baidu.com/s/1AbCdEfGh?pwd=ab12#cdef", "1AbCdEfGh", "ab12"},
    {"https://pan.baidu.com/share/init?surl=AbCdEfGh&pwd=ab12", "1AbCdEfGh", "ab12"},
    // The init form's short code after the marker is dropped; the query still has it.
    {"https://pan.baidu.com/share/init?surl=AbCdEfGh&pwd=ab12 提取码:ab1", "1AbCdEfGh", "ab12"},
};

TEST(RecognizeShareLink, ReadsTodaysShareTextsTypedIntoTheLinkBox) {
  for (const ModernRow& row : kModernRows) {
    FakeDesktop desk;
    SetContent(desk, Control::编辑框1, row.copied);
    EXPECT_TRUE(desk.messages.empty()) << row.copied;
    EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{row.shareId, row.code}})) << row.copied;
  }
}

TEST(RecognizeShareLink, ReadsTodaysShareTextsCopiedToTheClipboard) {
  for (const ModernRow& row : kModernRows) {
    FakeDesktop desk;
    desk.clipboard = row.copied;
    desk.clipboardHasText = true;
    OnClipboardChanged();
    EXPECT_TRUE(desk.messages.empty()) << row.copied;
    EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{row.shareId, row.code}})) << row.copied;
    EXPECT_EQ(desk.clipboard, row.copied);
  }
}

// ---- ParseShareLink, one table per shape -------------------------------------

// "id code" for a link, the failure's name otherwise: one comparable value.
std::string Outcome(std::string_view given) {
  const ParsedShareLink parsed = ParseShareLink(given);
  if (const ShareLink* link = std::get_if<ShareLink>(&parsed)) {
    return link->shareId + " " + link->extractionCode;
  }
  switch (std::get<ShareLinkFailure>(parsed)) {
    case ShareLinkFailure::kNoOrigin: return "no origin";
    case ShareLinkFailure::kNoLinkForm: return "no link form";
    case ShareLinkFailure::kTooShort: return "too short";
  }
  return "?";
}

struct ParseRow {
  Text given;
  std::string outcome;
};

void ExpectOutcomes(const std::vector<ParseRow>& rows) {
  for (const ParseRow& row : rows) EXPECT_EQ(Outcome(row.given), row.outcome) << row.given;
}

const Text kId = "1Q9xTzLmBvC3pWnR7yKd2Hs";
const Text kLink = "https://pan.baidu.com/s/" + kId;
const std::string kNoCode = kId + " ";
const std::string kK3m9 = kId + " k3m9";

TEST(ParseShareLink, HostsAndSchemes) {
  ExpectOutcomes({
      {kLink, kNoCode},
      {"http://pan.baidu.com/s/" + kId, kNoCode},
      {"pan.baidu.com/s/" + kId, kNoCode},
      {"//pan.baidu.com/s/" + kId, kNoCode},
      {"HTTPS://PAN.BAIDU.COM/s/" + kId, kNoCode},
      {"https://yun.baidu.com/s/" + kId, kNoCode},
      {"Yun.Baidu.Com/s/" + kId, kNoCode},
      {"链接:pan.baidu.com/s/" + kId, kNoCode},
      {"百度網盤pan.baidu.com/s/" + kId, kNoCode},  // 盤 ends in the byte 'P'
      {"see pan.baidu.com. Then " + kLink, kNoCode},
  });
}

TEST(ParseShareLink, LookalikeHostsAreNoShareHosts) {
  ExpectOutcomes({
      {"https://pan.baidu.com.example.org/s/" + kId, "no origin"},
      {"https://fakepan.baidu.com/s/" + kId, "no origin"},
      {"https://www.pan.baidu.com/s/" + kId, "no origin"},
      {"https://user@pan.baidu.com/s/" + kId, "no origin"},
      {"https://pan.baidu.com@evil.example/s/" + kId, "no origin"},
      {"https://pan.baidu.co/s/" + kId, "no origin"},
      {"https://pan.baidu.community/s/" + kId, "no origin"},
      {"https://eyun.baidu.com/s/" + kId, "no origin"},
      {"ftp://pan.baidu.com/s/" + kId, "no origin"},
      {"xhttps://pan.baidu.com/s/" + kId, "no origin"},
      {"", "no origin"},
      {"随便一段文字", "no origin"},
  });
}

TEST(ParseShareLink, LinkForms) {
  ExpectOutcomes({
      {"https://pan.baidu.com/share/init?surl=Q9xTzLmBvC", "1Q9xTzLmBvC "},
      {"https://pan.baidu.com/wap/init?surl=Q9xTzLmBvC", "1Q9xTzLmBvC "},
      {"https://pan.baidu.com/share/init?surl=Q9xTzLmBvC&pwd=k3m9", "1Q9xTzLmBvC k3m9"},
      {"https://pan.baidu.com/s/1A_b-C9", "1A_b-C9 "},
      // Enterprise shares and the legacy query form stay unread.
      {"https://pan.baidu.com/e/" + kId, "no link form"},
      {"https://pan.baidu.com/share/link?shareid=1234567&uk=89012", "no link form"},
      {"https://pan.baidu.com/disk/home", "no link form"},
      {"https://pan.baidu.com/s/1AbCd", "too short"},
      {"https://pan.baidu.com/share/init?surl=AbCde", "too short"},
      {"https://pan.baidu.com/s/", "too short"},
      // The first link that reads wins over an earlier broken one.
      {"https://pan.baidu.com/disk/home 然后 " + kLink, kNoCode},
      {"https://pan.baidu.com/s/1 然后 " + kLink + " 提取码 k3m9", kK3m9},
  });
}

TEST(ParseShareLink, TheIdentifierEndsAtTheFirstByteOutsideItsAlphabet) {
  ExpectOutcomes({
      {"通过网盘分享的文件：Result\n链接: " + kLink + "\n--来自百度网盘超级会员v4的分享", kNoCode},
      {kLink + "--来自百度网盘超级会员v4的分享", kId + "-- "},  // '-' belongs to identifiers
      {"（" + kLink + "）", kNoCode},
      {kLink + "。", kNoCode},
      {"「" + kLink + "」", kNoCode},
      {"[网盘](" + kLink + ")", kNoCode},
      {"[" + kLink + "](https://example.com)", kNoCode},
      {"<a href=\"" + kLink + "\">网盘</a>", kNoCode},
      {"`" + kLink + "`，", kNoCode},
      {kLink + "\n下一行的字", kNoCode},
      {kLink + " k3m9", kK3m9},
  });
}

TEST(ParseShareLink, CodesFromTheQuery) {
  ExpectOutcomes({
      {kLink + "?pwd=k3m9", kK3m9},
      {kLink + "?from=init&pwd=k3m9", kK3m9},
      {kLink + "?PWD=k3m9", kK3m9},
      {kLink + "?pwd=k3m9x2", kK3m9},       // cut to four
      {kLink + "?pwd=k3&from=x", kId + " k3"},
      {kLink + "?from=x", kNoCode},
      {kLink + "?xpwd=abcd", kNoCode},      // "pwd=" must follow "?" or "&"
      {kLink + "?pwd=k3m9 提取码: zzzz", kK3m9},
  });
}

TEST(ParseShareLink, CodesAfterALabel) {
  ExpectOutcomes({
      {kLink + " 提取码: k3m9", kK3m9},
      {kLink + " 提取码：k3m9", kK3m9},
      {kLink + " 提取码 k3m9", kK3m9},
      {kLink + " 密 码 ： k3m9", kK3m9},  // typed with spaces anywhere
      {kLink + " 提 取 码:k3m9", kK3m9},
      {kLink + "提取码k3m9", kK3m9},
      {kLink + " 提取密码：k3m9", kK3m9},
      {kLink + " 提取：k3m9", kK3m9},
      {kLink + " 访问码：k3m9", kK3m9},
      {kLink + " 密码：k3m9", kK3m9},
      {kLink + " 密碼：k3m9", kK3m9},
      {kLink + " 提取碼：k3m9", kK3m9},
      {kLink + " code: k3m9", kK3m9},
      {kLink + " CODE k3m9", kK3m9},
      {kLink + " pwd: k3m9", kK3m9},
      {kLink + " Password：k3m9", kK3m9},
      {kLink + " Extraction Code: k3m9", kK3m9},
      // Line breaks and markup between label and code.
      {kLink + "\n提取码:\nk3m9", kK3m9},
      {kLink + "\r\n**提取码**：`k3m9`", kK3m9},
      {kLink + " 提取码：【k3m9】", kK3m9},
      {kLink + " 提取码: [k3m9]", kK3m9},
      {kLink + " <b>提取码：</b><code>k3m9</code>", kK3m9},
      {kLink + "　提取码　k3m9", kK3m9},  // ideographic spaces
      {kLink + "\t提取码\tk3m9", kK3m9},
      // Full-width letters and digits fold to ASCII.
      {kLink + " 提取码：ｋ３ｍ９", kK3m9},
      // Longer codes: cut after a colon, no code without one.
      {kLink + " 提取码:k3m9x2", kK3m9},
      {kLink + " 提取码 k3m9x2", kNoCode},
      {kLink + " source code is here", kNoCode},
      // A label that leads nowhere lets a later one speak.
      {kLink + " 提取码/密码: k3m9", kK3m9},
      {kLink + " 密码见评论", kNoCode},
  });
}

TEST(ParseShareLink, PasswordsOfOtherThingsAreNoCodes) {
  ExpectOutcomes({
      {kLink + " 解压密码：8888", kNoCode},
      {kLink + " 入群密码：abcd", kNoCode},
      {kLink + " QQ群密码：abcd", kNoCode},
      {kLink + " 压缩包密码: 1234", kNoCode},
      {kLink + " 解压缩密码: 1234", kNoCode},
      {kLink + " zip password: 1234", kNoCode},
      {kLink + " 无需提取码", kNoCode},
      {kLink + " 无提取码", kNoCode},
      {kLink + " 解压码：8888", kNoCode},
      // The code's own label still counts beside them.
      {kLink + " 解压密码：8888 提取码：k3m9", kK3m9},
      {kLink + " 提取码：k3m9 解压密码：8888", kK3m9},
  });
}

TEST(ParseShareLink, CodesAfterAHash) {
  ExpectOutcomes({
      {kLink + "#k3m9", kK3m9},
      {kLink + "#k3m9 谢谢", kK3m9},
      {kLink + "#k3m9。", kK3m9},
      {kLink + "#list/path=%2F", kNoCode},
      {kLink + "#list/path=/", kNoCode},
      {kLink + "?pwd=k3m9#list/path=%2F", kK3m9},
      {kLink + "#k3m", kNoCode},
      {kLink + "#k3m9x", kNoCode},
  });
}

TEST(ParseShareLink, CodesBeforeTheLinkOrStandingAlone) {
  ExpectOutcomes({
      {"提取码：k3m9\n链接：" + kLink, kK3m9},
      {"提取码：k3m9 " + kLink + " 复制这段内容", kK3m9},
      {"解压密码：8888\n链接：" + kLink, kNoCode},
      {kLink + " k3m9", kK3m9},
      {kLink + "\nk3m9", kK3m9},
      {kLink + "　k3m9。", kK3m9},
      {kLink + " k3m9x", kNoCode},
      {kLink + " 谢谢 k3m9", kNoCode},
      {kLink + "\nlink: https://example.com", kNoCode},
  });
}

TEST(ParseShareLink, TheFirstFoundRuleWins) {
  ExpectOutcomes({
      {kLink + "?pwd=aaaa 提取码: bbbb", kId + " aaaa"},
      {kLink + "#aaaa 提取码: bbbb", kId + " bbbb"},
      {"提取码: aaaa " + kLink + "#bbbb", kId + " bbbb"},
      {"提取码: aaaa " + kLink + " bbbb", kId + " aaaa"},
  });
}

TEST(ParseShareLink, ACodeBelongsToTheLinkItFollows) {
  const Text second = "https://pan.baidu.com/s/1ZyXwVuTsRqP";
  ExpectOutcomes({
      {"链接1: " + kLink + "\n链接2: " + second + " 提取码: bbbb", kNoCode},
      {kLink + " 提取码: aaaa\n" + second + " 提取码: bbbb", kId + " aaaa"},
      {kLink + " " + second + "?pwd=bbbb", kNoCode},
      // The same link twice is one link: its code may follow either.
      {"[url=" + kLink + "]" + kLink + "[/url] 提取码: aaaa", kId + " aaaa"},
      {"[" + kLink + "](" + kLink + "?pwd=aaaa)", kId + " aaaa"},
  });
}

TEST(ParseShareLink, WrappedAndEncodedLinks) {
  ExpectOutcomes({
      {"[百度网盘](" + kLink + "?pwd=k3m9)", kK3m9},
      {"`" + kLink + "` 提取码 `k3m9`", kK3m9},
      {"**" + kLink + "** 提取码：**k3m9**", kK3m9},
      {"<a href=\"" + kLink + "?from=x&amp;pwd=k3m9\">下载</a>", kK3m9},
      {"[url=" + kLink + "]网盘[/url] 密码: k3m9", kK3m9},
      {"https://link.zhihu.com/?target=https%3A//pan.baidu.com/s/" + kId + "%3Fpwd%3Dk3m9", kK3m9},
      {"https://link.zhihu.com/?target=https%3A%2F%2Fpan.baidu.com%2Fs%2F" + kId, kNoCode},
      // "%20提取码%3A%20k3m9" with the label in UTF-8, as browsers escape it.
      {"https://link.zhihu.com/?target=https%3A//pan.baidu.com/s/" + kId +
           "%20%E6%8F%90%E5%8F%96%E7%A0%81%3A%20k3m9",
       kK3m9},
      {kLink + "&nbsp;提取码&nbsp;k3m9", kK3m9},
  });
}

TEST(ParseShareLink, ShortAndLongCodesInBothForms) {
  const Text init = "https://pan.baidu.com/share/init?surl=Q9xTzLmBvC";
  ExpectOutcomes({
      {kLink + " 提取码:k3m", kId + " k3m"},
      {init + " 提取码:k3m", "1Q9xTzLmBvC "},
      {init + " 提取码:k3m9x2", "1Q9xTzLmBvC k3m9"},
      {init + "#k3m9", "1Q9xTzLmBvC k3m9"},
  });
}

// ---- the corpus of share texts ------------------------------------------------

TEST(ShareTexts, TheCorpusReadsAsUsersExpectTypedOrCopied) {
  const std::vector<share_texts::Entry> entries = share_texts::Read(QV_SHARE_TEXTS);
  ASSERT_FALSE(entries.empty()) << "cannot read " << QV_SHARE_TEXTS;
  std::size_t asExpected = 0;
  for (const share_texts::Entry& entry : entries) {
    SCOPED_TRACE("share_texts.txt line " + std::to_string(entry.line));
    const Text given = testing::AsCopied(entry.text);
    const bool read = Outcome(given) == entry.shareId + " " + entry.code;
    EXPECT_TRUE(read) << Outcome(given);
    asExpected += read;

    // Copied: the monitor takes it, the clipboard stays as copied.
    FakeDesktop copied;
    copied.clipboard = given;
    copied.clipboardHasText = true;
    OnClipboardChanged();
    EXPECT_EQ(copied.resolutions, (std::vector<std::pair<Text, Text>>{{entry.shareId, entry.code}}));
    EXPECT_EQ(copied.clipboard, given);

    // Pasted into the link box, which holds it on one line.
    FakeDesktop pasted;
    SetContent(pasted, Control::编辑框1, testing::AsPastedIntoLinkBox(entry.text));
    EXPECT_EQ(pasted.resolutions, (std::vector<std::pair<Text, Text>>{{entry.shareId, entry.code}}));
  }
  std::cout << "share texts: " << asExpected << " of " << entries.size() << " read as expected\n";
}

}  // namespace
}  // namespace qv
