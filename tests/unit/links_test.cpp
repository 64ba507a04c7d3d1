#include "links/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_desktop.h"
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
      // Only the first four bytes of a code count, even inside a character.
      {"a" + kShort + "1AbCdEf提取码:wxyz后面的话", "1AbCdEf", "wxyz"},
      {"a" + kShort + "1AbCdEf#a中文", "1AbCdEf", Text("a中") + "\xCE"},
      // A short code: kept in the short form and after "#", dropped in the init form.
      {"a" + kShort + "1AbCdEf提取码:xyz", "1AbCdEf", "xyz"},
      {"a" + kInit + "AbCdEf提取码:xyz", "1AbCdEf", ""},
      {"a" + kInit + "AbCdEf提取码:wxyz", "1AbCdEf", "wxyz"},
      {"a" + kInit + "AbCdEf#xyz", "1AbCdEf", "xyz"},
      // The code marker wins; the "#" stays in the identifier.
      {"a" + kShort + "1Ab#cd提取码:wxyz", "1Ab#cd", "wxyz"},
      {"a" + kShort + "1AbCdEf提取码:wx#yz", "1AbCdEf", "wx#y"},
      // The shortest rest that is an identifier.
      {"a" + kShort + "abcdef", "abcdef", ""},
      // A short prefix anywhere wins over the init form.
      {"a" + kInit + "Xyz123" + kShort + "1AbCdEf", "1AbCdEf", ""},
      // A link pasted twice: the rest lies between the two prefixes.
      {"a" + kShort + "1AbCdEf" + kShort + "1AbCdEf", "1AbCdEf", ""},
      // Text after a link without a marker belongs to the identifier.
      {"a" + kShort + "1AbCdEf看这里", "1AbCdEf看这里", ""},
      // Starting at the prefix itself, the "a" keeps member 1 non-empty.
      {"a" + kShort + "1AbCdEf", "1AbCdEf", ""},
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
      {"aHTTPS://PAN.BAIDU.COM/s/1AbCdEf", noOrigin},
      {"ahttp://pan.baidu.com/s/1AbCdEf", noOrigin},
      {"ahttps://pan.baidu.com/disk/home", noForm},
      {"ahttps://pan.baidu.com/S/1AbCdEf", noForm},
      {"a" + kShort + "abcde", noIdentifier},
      {"a" + kInit + "abcde", noIdentifier},
      // Nothing, or only prefixes, after the first prefix.
      {"a" + kShort, noIdentifier},
      {"a" + kShort + kShort, noIdentifier},
      {"a" + kInit, noIdentifier},
      // A marker without a piece on one side of it.
      {"a" + kShort + "提取码:wxyz", noIdentifier},
      {"a" + kShort + "1AbCdEf提取码:", noIdentifier},
      {"a" + kInit + "1AbCdEf#", noIdentifier},
      {"a" + kShort + "######", noIdentifier},
      {"a" + kShort + "提取码:提取码:", noIdentifier},
      // Nothing left of the identifier once its query is cut off.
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
    // A code after a marker stays, whatever the query says.
    {"https://pan.baidu.com/s/1AbCdEfGh?pwd=ab12#cdef", "1AbCdEfGh", "cdef"},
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
    EXPECT_EQ(desk.clipboard.find_first_of(" \n"), Text::npos);
  }
}

}  // namespace
}  // namespace qv
