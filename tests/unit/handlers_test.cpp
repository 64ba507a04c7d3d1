#include "ui/handlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_desktop.h"
#include "links/links.h"
#include "ui/constants.h"

namespace qv {
namespace {

using testing::FakeDesktop;
using Events = std::vector<std::string>;

TEST(OnTrayEvent, LeftClickShowsRightClickEndsOthersDoNothing) {
  struct Row {
    int code;
    bool visibleBefore;
    Events events;
  };
  const Row rows[] = {
      {1, false, {"show window"}},
      {1, true, {"show window"}},
      {2, false, {}},  // the double click's own releases show the window
      {3, false, {"tray removed", "log: 程序被人结束！", "exit 0"}},
      {3, true, {"tray removed", "log: 程序被人结束！", "exit 0"}},
      {0, false, {}},
      {4, true, {}},
  };
  for (const Row& row : rows) {
    FakeDesktop desk;
    desk.visible = row.visibleBefore;
    OnTrayEvent(row.code);
    EXPECT_EQ(desk.events, row.events) << row.code;
    EXPECT_EQ(desk.visible, row.visibleBefore || row.code == 1) << row.code;
  }
}

TEST(CloseProtocol, UserCloseHidesToTheTrayAndRefuses) {
  FakeDesktop desk;
  EXPECT_FALSE(OnUserCloseQuery());
  EXPECT_EQ(desk.events, (Events{"hide window", "tray: Brantwell（左键打开右键退出）"}));
  EXPECT_FALSE(desk.visible);
  OnTrayEvent(kTrayLeftUp);
  EXPECT_TRUE(desk.visible);
  // Showing the window again keeps the hidden-state tooltip.
  EXPECT_EQ(desk.trayCalls.back().tooltip, "Brantwell（左键打开右键退出）");
  EXPECT_EQ(desk.chainLeaves, 0);
}

TEST(CloseProtocol, SystemCloseLeavesTheClipboardChainAndAgrees) {
  FakeDesktop desk;
  EXPECT_TRUE(OnCloseQuery());
  EXPECT_EQ(desk.events, Events{"leave clipboard chain"});
}

TEST(CloseProtocol, TheTwoEndsOrderLogLineAndIconRemovalOppositely) {
  FakeDesktop destroyed;
  OnWindowDestroying();
  EXPECT_EQ(destroyed.events, (Events{"log: 程序自动结束！", "tray removed", "exit 0"}));

  FakeDesktop rightClicked;
  OnTrayEvent(kTrayRightUp);
  EXPECT_EQ(rightClicked.events, (Events{"tray removed", "log: 程序被人结束！", "exit 0"}));
}

// The start in its order: the help box before the window shows, the icon once it
// shows, the clipboard only once the browser box is hosted.
TEST(StartUp, HelpBoxThenIconThenTheClipboardChainOnceTheBrowserIsHosted) {
  FakeDesktop desk;
  OnWindowCreated();
  EXPECT_EQ(desk.events, (Events{"set box: " + HelpText()}));
  EXPECT_EQ(desk.helpBox, HelpText());
  OnWindowShown();
  OnBrowserHosted();
  EXPECT_EQ(desk.events, (Events{"set box: " + HelpText(), "tray: Brantwell-左键打开右键退出",
                                 "join clipboard chain"}));
  EXPECT_TRUE(desk.LogEntries().empty());
}

TEST(HelpText, HoldsFiveLinesAroundOneExampleLink) {
  const Text id = kHelpExampleShareId;
  ASSERT_EQ(id.size(), 22u);
  EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-"),
            Text::npos);
  ASSERT_EQ(Text(kHelpExampleCode).size(), 4u);

  const Text link = "https://pan.baidu.com/s/" + id;
  const Text code = kHelpExampleCode;
  const Text expected =
      "服务器好像不够稳定了，且用且珍惜！直接复制别人分享的地址粘贴进来就行了\r\n"
      "链接:" + link + " 提取码:" + code + " 复制这段内容后打开百度网盘手机App，操作更方便哦\r\n"
      "链接：" + link + " 提取码：" + code + "\r\n" +
      link + "#" + code + "\r\n"
      "支持‘提取码’为‘密码’！";
  EXPECT_EQ(HelpText(), expected);
}

TEST(HelpText, ItsExampleLinesAreRecognisedWhenTyped) {
  const Text help = HelpText();
  std::vector<Text> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = help.find("\r\n", from)) != Text::npos; from = at + 2) {
    lines.push_back(help.substr(from, at - from));
  }
  lines.push_back(help.substr(from));
  ASSERT_EQ(lines.size(), 5u);
  for (int n = 1; n <= 3; ++n) {
    FakeDesktop desk;
    SetContent(desk, Control::编辑框1, lines[n]);
    EXPECT_TRUE(desk.messages.empty()) << lines[n];
    EXPECT_EQ(desk.resolutions,
              (std::vector<std::pair<Text, Text>>{{kHelpExampleShareId, kHelpExampleCode}}))
        << lines[n];
  }
}

TEST(OnIdmButtonClicked, OpensOneWebPageAndTouchesNothingElse) {
  FakeDesktop desk;
  desk.clipboard = "copied";
  desk.clipboardHasText = true;
  OnIdmButtonClicked();
  ASSERT_EQ(desk.openedUrls.size(), 1u);
  EXPECT_EQ(desk.openedUrls[0].rfind("https://", 0), 0u) << desk.openedUrls[0];
  EXPECT_EQ(desk.events, Events{"open: " + desk.openedUrls[0]});
  EXPECT_EQ(desk.clipboard, "copied");
  EXPECT_TRUE(desk.visible);
}

TEST(OnProgramExit, ReleasesTheMarker) {
  FakeDesktop desk;
  LastLinkMarker = "所需字符串";
  OnProgramExit();
  EXPECT_EQ(LastLinkMarker, "");
  EXPECT_TRUE(desk.events.empty());
}

TEST(NormalizeClipboardLink, DropsLineBreaksAndSpacesAndUnifiesTheMarker) {
  struct Row {
    Text copied;
    Text normalised;
  };
  const Row rows[] = {
      {"链接: https://pan.baidu.com/s/1AbCd\r\n密码： wxyz\n", "链接:https://pan.baidu.com/s/1AbCd提取码:wxyz"},
      // A lone carriage return and tabs are no line break here.
      {"a\rb\tc", "a\rb\tc"},
      // "密码" is replaced before spaces go, so a spaced-out one stays.
      {"密 码:wxyz", "密码:wxyz"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(NormalizeClipboardLink(row.copied), row.normalised) << row.copied;
}

// The normalisation walks the text once; it must give exactly what its five pairs
// give when ReplaceMany applies them one after another. Texts are drawn from pieces
// where the passes meet: line breaks inside "密码", lone lead bytes that swallow the
// byte after them, halves of "：" and "密码" that only match as whole characters.
TEST(NormalizeClipboardLink, GivesWhatTheFivePairsGiveOneAfterAnother) {
  const std::string_view pieces[] = {
      "\r", "\n", "\r\n", " ", "　", "密", "码", "密码", "：", ":", "a", "Z",
      "\xC3", "\xDC", "\xC2", "\xEB", "\xA3", "\xBA", "\xB0", "\xB0\x41", "提取码",
  };
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    Text copied;
    const std::uint32_t count = next() % 9;
    for (std::uint32_t i = 0; i < count; ++i) copied += pieces[next() % std::size(pieces)];
    const Text oneByOne =
        ReplaceMany(copied, {{"\r\n", ""}, {"\n", ""}, {"密码", "提取码"}, {"：", ":"}, {" ", ""}});
    ASSERT_EQ(NormalizeClipboardLink(copied), oneByOne) << ::testing::PrintToString(copied);
  }
}

TEST(MayHoldCopiedLink, TellsTextsThatCannotHoldALinkOnceNormalised) {
  struct Row {
    Text copied;
    bool may;
  };
  const Row rows[] = {
      {"链接:https://pan.baidu.com/s/1AbCd", true},
      {"https：//pan.baidu.com/s", true},                 // the colon may be full-width
      {"//pan. bai\r\ndu.c\no m/ s", true},             // spaces and line breaks drop out
      {"ttps://pan.baidu.com/s", true},                   // only the part after the colon counts
      {"https://pan.baidu.com/", false},
      {"https://pan.baidu.com\t/s", false},               // a tab stays
      {"https://pan.example.com/s/1AbCd https://baidu.com/s", false},
      {"https://pan.baidu．com/s", false},                 // a full-width dot is no dot
      {"//pan.bai", false},
      {"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(MayHoldCopiedLink(row.copied), row.may) << row.copied;
}

// The monitor skips the normalisation when the shortcut says no: that must never
// lose a link. Texts are the link with pieces slipped between its characters and
// some characters changed, so both answers come up.
TEST(MayHoldCopiedLink, NeverSaysNoToATextWhoseNormalisedFormHoldsTheLink) {
  const Text link = Text(kShareOrigin) + "/s/1Ab";
  const std::string_view noise[] = {" ", "\r", "\n", "\r\n", "　", "：", "\t", "密", "\xB0", "b", "/"};
  std::uint32_t state = 777;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  int withLink = 0;
  int withoutLink = 0;
  for (int round = 0; round < 20000; ++round) {
    Text copied;
    for (char c : link) {
      if (next() % 8 == 0) copied += noise[next() % std::size(noise)];
      if (next() % 60 != 0) copied += c;
    }
    const bool holds = FindFrom(NormalizeClipboardLink(copied), Text(kShareOrigin) + "/s") > 0;
    (holds ? withLink : withoutLink)++;
    if (holds) {
      ASSERT_TRUE(MayHoldCopiedLink(copied)) << ::testing::PrintToString(copied);
    }
  }
  EXPECT_GT(withLink, 1000);
  EXPECT_GT(withoutLink, 1000);
}

// A copy as the system reports it: the clipboard changes and the window procedure
// forwards WM_DRAWCLIPBOARD. Changes the monitor makes itself notify the same way.
class ClipboardMonitor : public ::testing::Test {
 protected:
  ClipboardMonitor() {
    desk.onClipboardNotification = [this] {
      ++notifications;
      OnClipboardNotification();
    };
  }

  void Copy(const Text& text) {
    desk.clipboard = text;
    desk.clipboardHasText = true;
    ++notifications;
    OnClipboardNotification();
  }

  FakeDesktop desk;
  int notifications = 0;
};

struct CopyRow {
  const char* why;
  Text copied;
  Events events;
};

TEST_F(ClipboardMonitor, LeavesTextsWithoutAShareLinkAlone) {
  const Text copies[] = {
      "随便一段文字",
      "https://example.com/s/1AbCdEf",
      "https://pan.baidu.com/disk/home",  // the origin alone is not enough
      "HTTPS://PAN.BAIDU.COM/S/1AbCdEf",  // paths keep their case
      "https://pan.baidu.com.example.org/s/1AbCdEf",
      "https://fakepan.baidu.com/s/1AbCdEf",
      "https://eyun.baidu.com/s/1AbCdEf",
      "https://pan.baidu.com/e/1AbCdEf",
      "https://pan.baidu.co/s/1AbCdEf",
  };
  for (const Text& copied : copies) {
    desk.events.clear();
    Copy(copied);
    EXPECT_TRUE(desk.events.empty()) << copied;
    EXPECT_EQ(desk.clipboard, copied);
    EXPECT_TRUE(desk.logBox.empty());
  }
}

TEST_F(ClipboardMonitor, LogsAndRecognisesAndLeavesTheClipboardAsCopied) {
  const Text link = Text("https://pan.baidu.com/s/") + kHelpExampleShareId;
  const Text helpLine3 = Text("链接：") + link + " 提取码：" + kHelpExampleCode;
  const Text normalisedLine3 = "链接:" + link + "提取码:" + kHelpExampleCode;
  const Text init = "https://pan.baidu.com/share/init?surl=AbCdEfGh";
  const Text multiLine = "看看这个\r\n链接: https://pan.baidu.com/s/1AbCdEf\n提取码: wxyz\r\n谢谢";
  const Text joined = "看看这个链接:https://pan.baidu.com/s/1AbCdEf提取码:wxyz谢谢";
  const Text noForm = "https://pan.baidu.com/share/link?x=1";
  const CopyRow rows[] = {
      {"help text line 3",
       helpLine3,
       {"log: 已获取剪贴板内容：" + normalisedLine3,
        std::string("resolve: ") + kHelpExampleShareId + " " + kHelpExampleCode}},
      {"init form", init, {"log: 已获取剪贴板内容：" + init, "resolve: 1AbCdEfGh "}},
      {"several lines", multiLine, {"log: 已获取剪贴板内容：" + joined, "resolve: 1AbCdEf wxyz"}},
      {"passes the monitor's test, not the recognizer's",
       noForm,
       {"log: 已获取剪贴板内容：" + noForm, "message: " + Text(kNoLinkFormMessage),
        "log: " + Text(kNotRecognisedLog)}},
      // Spellings that only the recognizer reads; logged normalised as the others.
      {"http", "http://pan.baidu.com/s/1AbCdEf", {"log: 已获取剪贴板内容：http://pan.baidu.com/s/1AbCdEf",
                                                 "resolve: 1AbCdEf "}},
      {"capitals and the alias host",
       "链接 HTTPS://YUN.BAIDU.COM/s/1AbCdEf 提取码 wxyz",
       {"log: 已获取剪贴板内容：链接HTTPS://YUN.BAIDU.COM/s/1AbCdEf提取码wxyz", "resolve: 1AbCdEf wxyz"}},
      {"inside a redirect",
       "https://link.zhihu.com/?target=https%3A//pan.baidu.com/s/1AbCdEf%3Fpwd%3Dwxyz",
       {"log: 已获取剪贴板内容：https://link.zhihu.com/?target=https%3A//pan.baidu.com/s/1AbCdEf%3Fpwd%3Dwxyz",
        "resolve: 1AbCdEf wxyz"}},
  };
  for (const CopyRow& row : rows) {
    desk.events.clear();
    notifications = 0;
    Copy(row.copied);
    EXPECT_EQ(desk.events, row.events) << row.why;
    // Only the user's copy notified: the monitor wrote nothing.
    EXPECT_EQ(desk.clipboard, row.copied) << row.why;
    EXPECT_EQ(notifications, 1) << row.why;
    EXPECT_EQ(desk.clipboardClears + desk.clipboardWrites, 0) << row.why;
  }
}

TEST_F(ClipboardMonitor, MarkerEqualToTheCandidateSkipsRecognitionOnly) {
  const Text copied = "https://pan.baidu.com/s/1AbCdEf 提取码 wxyz";
  const Text t = "https://pan.baidu.com/s/1AbCdEf提取码wxyz";
  LastLinkMarker = "a" + t;
  Copy(copied);
  EXPECT_EQ(desk.events, (Events{"log: 已获取剪贴板内容：" + t}));
  EXPECT_EQ(desk.clipboard, copied);
  EXPECT_EQ(LastLinkMarker, "a" + t);
}

TEST_F(ClipboardMonitor, IgnoresChangesWhileUnticked) {
  const Text link = "https://pan.baidu.com/s/1AbCdEf";
  desk.checked = false;
  Copy(link);
  EXPECT_TRUE(desk.events.empty());

  desk.checked = true;
  Copy(link);
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{"1AbCdEf", ""}}));
}

TEST_F(ClipboardMonitor, ACopyDuringAMessageBoxRunsToItsEndFirst) {
  desk.whileMessageOpen = [this](const Text&) {
    desk.whileMessageOpen = nullptr;
    Copy("https://pan.baidu.com/s/1Inner#abcd");
  };
  Copy("https://pan.baidu.com/s/1");
  const Events expected = {
      "log: 已获取剪贴板内容：https://pan.baidu.com/s/1",
      "message: " + Text(kNoIdentifierMessage),
      "log: 已获取剪贴板内容：https://pan.baidu.com/s/1Inner#abcd",
      "resolve: 1Inner abcd",
      "log: " + Text(kNotRecognisedLog),
  };
  EXPECT_EQ(desk.events, expected);
  EXPECT_EQ(desk.clipboard, "https://pan.baidu.com/s/1Inner#abcd");
}

}  // namespace
}  // namespace qv
