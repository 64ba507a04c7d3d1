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

// Each link of the text goes to its own resolution run, in the order they stand.
TEST(RecognizeShareLink, HandsOverEveryLinkInOrder) {
  const Text message =
      "1. https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv 提取码: ab12 "
      "2. https://pan.baidu.com/share/init?surl=ZyXwVuTsRqPoNmLkJiHgFe 密码: cd34 "
      "3. https://pan.baidu.com/s/1QwErTyUiOpAsDfGhJkLzXc";
  const std::vector<std::pair<Text, Text>> expected = {
      {"1AbCdEfGhIjKlMnOpQrStUv", "ab12"}, {"1ZyXwVuTsRqPoNmLkJiHgFe", "cd34"}, {"1QwErTyUiOpAsDfGhJkLzXc", ""}};
  {
    FakeDesktop desk;
    RecognizeShareLink("a" + NormalizeTypedLink(message), message);
    EXPECT_EQ(desk.resolutions, expected);
    EXPECT_EQ(desk.events, (Events{"resolve: 1AbCdEfGhIjKlMnOpQrStUv ab12", "resolve: 1ZyXwVuTsRqPoNmLkJiHgFe cd34",
                                   "resolve: 1QwErTyUiOpAsDfGhJkLzXc "}));
  }
  {
    FakeDesktop typed;
    SetContent(typed, Control::编辑框1, message);
    EXPECT_EQ(typed.resolutions, expected);
    EXPECT_TRUE(typed.messages.empty());
  }
  {
    FakeDesktop copied;
    copied.clipboard = message;
    copied.clipboardHasText = true;
    OnClipboardChanged();
    EXPECT_EQ(copied.resolutions, expected);
    EXPECT_EQ(copied.LogMessages().size(), 1u);  // one "已获取剪贴板内容：" line for the text
    EXPECT_EQ(copied.clipboard, message);
  }
}

// A run that a link starts may nest another recognizer run (a message box, a wait);
// the outer run still hands over its own links, all of them.
TEST(RecognizeShareLink, ANestedRunLeavesTheOuterRunsLinksAlone) {
  FakeDesktop desk;
  bool nested = false;
  Installed().runResolution = [&](const Text& shareId, const Text& code) {
    desk.resolutions.emplace_back(shareId, code);
    if (!nested) {
      nested = true;
      RecognizeShareLink("a" + kShort + "1Inner1234#wxyz");
    }
  };
  RecognizeShareLink("a" + kShort + "1Outer1234#abcd " + kShort + "2Outer1234#efgh");
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{
                                  {"1Outer1234", "abcd"}, {"1Inner1234", "wxyz"}, {"2Outer1234", "efgh"}}));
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
      // An identifier longer than any the service hands out.
      {"a" + kShort + std::string(65, 'x'), noIdentifier},
      {"a" + kInit + std::string(65, 'x') + "提取码:wxyz", noIdentifier},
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
    case ShareLinkFailure::kTooLong: return "too long";
  }
  return "?";
}

struct ParseRow {
  Text given;
  std::string outcome;
};

// Every link ParseShareLinks reads, "id code" each, joined by " | "; the failure's
// name when there is none.
std::string Outcomes(std::string_view given) {
  const std::vector<ShareLink> links = ParseShareLinks(given);
  if (links.empty()) return Outcome(given);
  std::string all;
  for (const ShareLink& link : links) all += (all.empty() ? "" : " | ") + link.shareId + " " + link.extractionCode;
  return all;
}

// ParseShareLink's reading is the first link of ParseShareLinks, or none of them.
void ExpectTheFirstOfAll(std::string_view given) {
  const ParsedShareLink first = ParseShareLink(given);
  const std::vector<ShareLink> all = ParseShareLinks(given);
  if (const ShareLink* link = std::get_if<ShareLink>(&first)) {
    ASSERT_FALSE(all.empty()) << given;
    EXPECT_EQ(all.front(), *link) << given;
  } else {
    EXPECT_TRUE(all.empty()) << given;
  }
}

// The first link (ParseShareLink) of each row.
void ExpectOutcomes(const std::vector<ParseRow>& rows) {
  for (const ParseRow& row : rows) {
    EXPECT_EQ(Outcome(row.given), row.outcome) << row.given;
    ExpectTheFirstOfAll(row.given);
  }
}

// Every link (ParseShareLinks) of each row.
void ExpectAllOutcomes(const std::vector<ParseRow>& rows) {
  for (const ParseRow& row : rows) {
    EXPECT_EQ(Outcomes(row.given), row.outcome) << row.given;
    ExpectTheFirstOfAll(row.given);
  }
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
      // A traditional character glued before the scheme: its 'P' is no scheme letter.
      {"盤https://pan.baidu.com/s/" + kId, kNoCode},
      {"百度網盤https://pan.baidu.com/s/" + kId + " 提取碼：k3m9", kK3m9},
      {"盤HTTP://PAN.BAIDU.COM/s/" + kId + "#k3m9", kK3m9},
      {"網盤https://pan.baidu.com/share/init?surl=Q9xTzLmBvC 密碼 k3m9", "1Q9xTzLmBvC k3m9"},
      {"盤https://pan.baidu.com/s/" + kId + "\n盤https://pan.baidu.com/s/1ZyXwVuTsRqP", kNoCode},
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
      // After an archive's name or kind, a password is the archive's.
      {kLink + " 7z密码：1234", kNoCode},
      {kLink + " 7z password: abcd", kNoCode},
      {kLink + " rar密码: 1234", kNoCode},
      {kLink + " RAR 密码 1234", kNoCode},
      {kLink + " 资料.rar 密码：1234", kNoCode},
      {kLink + " archive password: abcd", kNoCode},
      {kLink + " Archive pwd: abcd", kNoCode},
      {kLink + " zip 密码：1234", kNoCode},
      {kLink + " 解壓密碼：8888", kNoCode},
      {kLink + " 解壓 密碼：8888", kNoCode},
      {kLink + " 解壓縮密碼：8888", kNoCode},
      {kLink + " 解压 密码：8888", kNoCode},
      // The share's own word stays the share's after a file name, and the code after
      // an archive's password still counts.
      {kLink + " 资料.zip 提取码：k3m9", kK3m9},
      {kLink + " 7z密码：1234 提取码：k3m9", kK3m9},
      {kLink + " 解壓密碼：8888 提取碼：k3m9", kK3m9},
      {kLink + " rarely used password: k3m9", kK3m9},  // "rar" inside a word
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

TEST(ParseShareLinks, ACodeBelongsToTheLinkItFollows) {
  const Text second = "https://pan.baidu.com/s/1ZyXwVuTsRqP";
  const std::string secondNoCode = " | 1ZyXwVuTsRqP ";
  ExpectAllOutcomes({
      {"链接1: " + kLink + "\n链接2: " + second + " 提取码: bbbb", kNoCode + secondNoCode + "bbbb"},
      {kLink + " 提取码: aaaa\n" + second + " 提取码: bbbb", kId + " aaaa" + secondNoCode + "bbbb"},
      {kLink + " " + second + "?pwd=bbbb", kNoCode + secondNoCode + "bbbb"},
      // A label between two links is the first one's, never the second's.
      {kLink + "\n提取码: aaaa\n" + second, kId + " aaaa" + secondNoCode},
      {kLink + "?pwd=aaaa\n提取码: bbbb\n" + second, kId + " aaaa" + secondNoCode},
      // Before the first link a label is the first link's alone.
      {"提取码: aaaa\n" + kLink + "\n" + second, kId + " aaaa" + secondNoCode},
      // The same link twice is one link: its code may follow either.
      {"[url=" + kLink + "]" + kLink + "[/url] 提取码: aaaa", kId + " aaaa"},
      {"[" + kLink + "](" + kLink + "?pwd=aaaa)", kId + " aaaa"},
      // A share given again with the same code is listed once; with another code, again.
      {kLink + " 提取码: aaaa\n" + second + "\n再发一次: " + kLink + " 提取码: aaaa", kId + " aaaa" + secondNoCode},
      {kLink + "\n" + second + "\n" + kLink + " 提取码: aaaa", kNoCode + secondNoCode + " | " + kId + " aaaa"},
      // A broken link between them is a link too: the label after it is its own.
      {kLink + "\nhttps://pan.baidu.com/disk/home 提取码: aaaa", kNoCode},
  });
}

// Texts that list several shares, as people post them.
TEST(ParseShareLinks, EveryLinkOfAMessageInOrder) {
  ExpectAllOutcomes({
      // Two links, each with its code.
      {"第一部：https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv 提取码：ab12\r\n"
       "第二部：https://pan.baidu.com/s/1ZyXwVuTsRqPoNmLkJiHgFe 提取码：cd34",
       "1AbCdEfGhIjKlMnOpQrStUv ab12 | 1ZyXwVuTsRqPoNmLkJiHgFe cd34"},
      {"https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv?pwd=ab12 https://pan.baidu.com/s/1ZyXwVuTsRqPoNmLkJiHgFe#cd34",
       "1AbCdEfGhIjKlMnOpQrStUv ab12 | 1ZyXwVuTsRqPoNmLkJiHgFe cd34"},
      {"链接: https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv?pwd=ab12 提取码: ab12 \n"
       "备用: https://pan.baidu.com/share/init?surl=ZyXwVuTsRqPoNmLkJiHgFe 密码: cd34",
       "1AbCdEfGhIjKlMnOpQrStUv ab12 | 1ZyXwVuTsRqPoNmLkJiHgFe cd34"},
      // A message that lists three shares.
      {"资源合集：\n"
       "1. 上册 https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv 提取码: ab12\n"
       "2. 中册 https://pan.baidu.com/s/1ZyXwVuTsRqPoNmLkJiHgFe 提取码: cd34\n"
       "3. 下册 https://pan.baidu.com/s/1QwErTyUiOpAsDfGhJkLzXc 提取码: ef56\n"
       "失效请留言",
       "1AbCdEfGhIjKlMnOpQrStUv ab12 | 1ZyXwVuTsRqPoNmLkJiHgFe cd34 | 1QwErTyUiOpAsDfGhJkLzXc ef56"},
      {"上 https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv\n"
       "中 https://pan.baidu.com/s/1ZyXwVuTsRqPoNmLkJiHgFe\n"
       "下 https://pan.baidu.com/s/1QwErTyUiOpAsDfGhJkLzXc\n"
       "提取码都是 ab12",
       "1AbCdEfGhIjKlMnOpQrStUv  | 1ZyXwVuTsRqPoNmLkJiHgFe  | 1QwErTyUiOpAsDfGhJkLzXc "},
      // Broken or overlong links among them are passed over.
      {"https://pan.baidu.com/s/1AbC 提取码: zzzz\nhttps://pan.baidu.com/s/1ZyXwVuTsRqPoNmLkJiHgFe 提取码: cd34",
       "1ZyXwVuTsRqPoNmLkJiHgFe cd34"},
  });
}

// A code written after a link of another service is that service's.
TEST(ParseShareLinks, ACodeAfterAnotherServicesLinkIsThatLinks) {
  ExpectAllOutcomes({
      {"百度：" + kLink + "\n阿里：https://www.aliyundrive.com/s/AbCdEfGhIjK 提取码：zz99", kNoCode},
      {"百度：" + kLink + " 提取码：k3m9\n阿里：https://www.alipan.com/s/AbCdEfGhIjK 提取码：zz99", kK3m9},
      {"百度网盘：" + kLink + "\n夸克网盘：https://pan.quark.cn/s/0a1b2c3d4e5f 提取码：zz99", kNoCode},
      {kLink + "\n123云盘：https://www.123pan.com/s/AbCd-EfGh 提取码:zz99", kNoCode},
      {kLink + "\n蓝奏云：https://wwi.lanzoup.com/iAbCdEf 密码:zz99", kNoCode},
      {kLink + "\n迅雷：http://pan.xunlei.com/s/VNAbCdEf?pwd=zz99#", kNoCode},
      {kLink + "\n天翼：cloud.189.cn 之外 www.example.com 提取码 zz99", kNoCode},
      {kLink + " 来源 https://example.com/post/1 k3m9", kNoCode},
      // Written without a scheme: a host name with a path.
      {kLink + "\n阿里云盘：aliyundrive.com/s/AbCdEfGhIjK 提取码：zz99", kNoCode},
      {kLink + "\n夸克 pan.quark.cn/s/0a1b2c3d4e5f 提取码：zz99", kNoCode},
      {kLink + "\n115: 115.com/s/sw3abc 访问码：zz99", kNoCode},
      // No host names: a file name, a version, a date, a path inside an address.
      {kLink + " 资料.zip/第一章 提取码：k3m9", kK3m9},
      {kLink + " v2.0/3.1 提取码：k3m9", kK3m9},
      {kLink + " 2024.05.01/说明 提取码：k3m9", kK3m9},
      {kLink + " 见 a.b/c 提取码：k3m9", kK3m9},
      // Another service's link before the share link: its code is still its own.
      {"阿里：https://www.aliyundrive.com/s/AbCdEfGhIjK 提取码：zz99\n百度：" + kLink, kNoCode},
      {"阿里：https://www.aliyundrive.com/s/AbCdEfGhIjK 提取码：zz99\n百度：" + kLink + " 提取码：k3m9", kK3m9},
      {"夸克 https://pan.quark.cn/s/0a1b2c3d4e5f\n提取码：zz99\n百度 " + kLink + "#k3m9", kK3m9},
      // A share link, another service's link and a share link.
      {kLink + " 提取码: k3m9\nhttps://pan.quark.cn/s/0a1b2c3d4e5f 提取码: zz99\n"
           "https://pan.baidu.com/s/1ZyXwVuTsRqPoNmLkJiHgFe 提取码: cd34",
       kK3m9 + " | 1ZyXwVuTsRqPoNmLkJiHgFe cd34"},
      // An address that holds the share link (a redirect) or that the share link holds
      // is no other link.
      {"https://link.zhihu.com/?target=https%3A//pan.baidu.com/s/" + kId + " 提取码: k3m9", kK3m9},
      {"提取码: k3m9 https://www.baidu.com/link?url=https://pan.baidu.com/s/" + kId, kK3m9},
      {kLink + "?from=https://www.example.com 提取码: k3m9", kK3m9},
      {"<a href=\"" + kLink + "\">" + kLink + "</a> 提取码: k3m9", kK3m9},
  });
}
// A chat program that wraps a long line may break it inside the identifier.
TEST(ParseShareLink, AnIdentifierWrappedByAChatProgramIsReadWhole) {
  const Text head = "https://pan.baidu.com/s/1Q9xTzLmBvC";  // kId's first 11 bytes
  const Text tail = "3pWnR7yKd2Hs";                         // and its last 12
  ExpectOutcomes({
      {"链接：" + head + "\r\n" + tail + " 提取码：k3m9", kK3m9},
      {"链接：" + head + "\n" + tail + "\n提取码：k3m9", kK3m9},
      {head + "  \r\n" + tail + " k3m9", kK3m9},  // spaces the wrap left
      {head + "\r\n  " + tail + "提取码k3m9", kK3m9},
      {head + "\r\n" + tail + "?pwd=k3m9", kK3m9},
      {head + "\r\n" + tail + "#k3m9", kK3m9},
      {head + "\r\n" + tail, kNoCode},
      {"（" + head + "\r\n" + tail + "）", kNoCode},
      {"https://pan.baidu.com/s/1Q9xT\r\nzLmBvC3pWn\r\nR7yKd2Hs 提取码 k3m9", kK3m9},  // twice
      {"https://pan.baidu.com/share/init?surl=Q9xTzLmBvC\r\n3pWnR7yKd2Hs 提取码：k3m9", kK3m9},
      // Not joined: a link of today's length, and the word on the next line.
      {kLink + "\r\nk3m9", kK3m9},
      {kLink + "\nThanks", kNoCode},
      {kLink + "\nAbCdEfGhIjK 提取码 k3m9", kK3m9},
      // Not joined: the pieces would not make an identifier of today's length.
      {"https://pan.baidu.com/s/1o8AbCdE\nk3m9", "1o8AbCdE k3m9"},
      {"https://pan.baidu.com/s/1o8AbCdE\nhello world", "1o8AbCdE "},
      {head + "\r\n" + tail + "X 提取码：k3m9", "1Q9xTzLmBvC k3m9"},
      {head + "\r\n" + "3pWnR7 提取码：k3m9", "1Q9xTzLmBvC k3m9"},
      // Not joined: a blank line, a label, or what goes on into a word or address.
      {head + "\r\n\r\n" + tail + " 提取码：k3m9", "1Q9xTzLmBvC k3m9"},
      {"https://pan.baidu.com/s/1Q9xTzLmBvC3pWnR7\ncode k3m9", "1Q9xTzLmBvC3pWnR7 k3m9"},
      {head + "\r\n" + tail + ":k3m9", "1Q9xTzLmBvC "},
      {head + "\r\n" + tail + "/k3m9", "1Q9xTzLmBvC "},
      {head + "\r\n" + tail + "@mail", "1Q9xTzLmBvC "},
      {head + "\r\n" + tail + "=k3m9", "1Q9xTzLmBvC "},
  });
}

// The service hands out no identifier longer than 64 bytes.
TEST(ParseShareLink, AnIdentifierOfMoreThan64BytesIsNoLink) {
  const Text id64 = "1" + std::string(63, 'a');
  ExpectOutcomes({
      {"https://pan.baidu.com/s/" + id64 + " 提取码 k3m9", id64 + " k3m9"},
      {"https://pan.baidu.com/s/" + id64 + "b 提取码 k3m9", "too long"},
      {"https://pan.baidu.com/share/init?surl=" + id64, "1" + id64 + " "},
      {"https://pan.baidu.com/share/init?surl=" + id64 + "b", "too long"},
      {"https://pan.baidu.com/s/" + std::string(4096, 'x'), "too long"},
      // A short identifier speaks first among the faults.
      {"https://pan.baidu.com/s/" + id64 + "b https://pan.baidu.com/s/1AbC", "too short"},
      {"https://pan.baidu.com/s/" + id64 + "b 提取码 zzzz\n" + kLink + " 提取码 k3m9", kK3m9},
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
      // Percent escapes in code page 936, as older pages write them: "提取码:" and "密碼："
      // (碼 ends in the byte 'a', left unescaped as a browser does).
      {kLink + "%20%CC%E1%C8%A1%C2%EB%3A%20k3m9", kK3m9},
      {kLink + "%20%C3%DC%B4a%A3%BAk3m9", kK3m9},
      {"https%3A%2F%2Fpan.baidu.com%2Fs%2F" + kId + "%20%C3%DC%C2%EB%A3%BA%20k3m9", kK3m9},
      {kLink + "%20%BD%E2%D1%B9%C3%DC%C2%EB%A3%BA8888", kNoCode},  // 解压密码：8888
      // One text with escapes of both kinds.
      {"https://link.zhihu.com/?target=https%3A//pan.baidu.com/s/" + kId +
           "%20%E6%8F%90%E5%8F%96%E7%A0%81%3A%20k3m9 %CC%E1%C8%A1%C2%EB%3A%20zzzz",
       kK3m9},
      // "%00", a byte no text holds, ends what it stands in.
      {"https://pan.baidu.com/s/1Q9xTzLmBvC%003pWnR7yKd2Hs 提取码 k3m9", "1Q9xTzLmBvC k3m9"},
      {kLink + "%00提取码%00k3m9", kK3m9},
      {kLink + "%00%00%00", kNoCode},
      {"%00" + kLink + "%00k3m9", kK3m9},
      {kLink + "?pwd=k3m9%00", kK3m9},
      // HTML entities: "&#38;" in a query, "&quot;" around, "&lt;" and "&gt;" as
      // brackets, never as a tag that hides the code.
      {"<a href=\"" + kLink + "?from=x&#38;pwd=k3m9\">下载</a>", kK3m9},
      {"&quot;" + kLink + "&quot; 提取码 &quot;k3m9&quot;", kK3m9},
      {"<a href=&quot;" + kLink + "?pwd=k3m9&quot;>", kK3m9},
      {"&lt;" + kLink + "&gt; 提取码：&lt;k3m9&gt;", kK3m9},
      {kLink + " 提取码&lt;k3m9&gt;", kK3m9},
      {kLink + " 提取码：<b>k3m9</b>", kK3m9},
      {kLink + " 提取码：<span class=\"pwd\">k3m9</span>", kK3m9},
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
  std::size_t links = 0;
  for (const share_texts::Entry& entry : entries) {
    SCOPED_TRACE("share_texts.txt line " + std::to_string(entry.line));
    ASSERT_FALSE(entry.shares.empty()) << "the \"==\" line must list pairs of identifier and code";
    links += entry.shares.size();
    std::vector<std::pair<Text, Text>> expected;
    for (const share_texts::Share& share : entry.shares) expected.emplace_back(share.shareId, share.code);
    const Text given = testing::AsCopied(entry.text);
    std::vector<std::pair<Text, Text>> read;
    for (const ShareLink& link : ParseShareLinks(given)) read.emplace_back(link.shareId, link.extractionCode);
    EXPECT_EQ(read, expected);
    // The one-link reading is the first of them.
    EXPECT_EQ(Outcome(given), expected.front().first + " " + expected.front().second);
    asExpected += read == expected;

    // Copied: the monitor takes it, the clipboard stays as copied.
    FakeDesktop copied;
    copied.clipboard = given;
    copied.clipboardHasText = true;
    OnClipboardChanged();
    EXPECT_EQ(copied.resolutions, expected);
    EXPECT_EQ(copied.clipboard, given);

    // Pasted into the link box, which holds it on one line: a text whose link a line
    // break wraps reads differently there, so the box is held to what the parser makes
    // of the one line, and to the corpus where the text has no line break.
    FakeDesktop pasted;
    const Text oneLine = testing::AsPastedIntoLinkBox(entry.text);
    SetContent(pasted, Control::编辑框1, oneLine);
    std::vector<std::pair<Text, Text>> readOnOneLine;
    for (const ShareLink& link : ParseShareLinks(oneLine)) readOnOneLine.emplace_back(link.shareId, link.extractionCode);
    EXPECT_EQ(pasted.resolutions, readOnOneLine);
    if (given.find_first_of("\r\n") == Text::npos) {
      EXPECT_EQ(pasted.resolutions, expected);
    }
  }
  std::cout << "share texts: " << asExpected << " of " << entries.size() << " read as expected (" << links
            << " links)\n";
}

}  // namespace
}  // namespace qv
