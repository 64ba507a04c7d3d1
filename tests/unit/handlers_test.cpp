#include "ui/handlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fakes/fake_timers.h"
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
      {3, false, {"stop clipboard listener", "tray removed", "log: 程序被人结束！", "exit 0"}},
      {3, true, {"stop clipboard listener", "tray removed", "log: 程序被人结束！", "exit 0"}},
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
  EXPECT_EQ(desk.listenerStops, 0);
}

TEST(CloseProtocol, SystemCloseAndTheSessionsEndStopTheClipboardListener) {
  FakeDesktop desk;
  EXPECT_TRUE(OnCloseQuery());
  EXPECT_EQ(desk.events, Events{"stop clipboard listener"});
  FakeDesktop ending;
  OnSessionEnding();
  EXPECT_EQ(ending.events, Events{"stop clipboard listener"});
}

TEST(CloseProtocol, TheTwoEndsOrderLogLineAndIconRemovalOppositely) {
  FakeDesktop destroyed;
  OnWindowDestroying();
  EXPECT_EQ(destroyed.events, (Events{"log: 程序自动结束！", "tray removed", "exit 0"}));

  FakeDesktop rightClicked;
  OnTrayEvent(kTrayRightUp);
  // Out of the clipboard before the icon goes: no copy is taken by a program on its way out.
  EXPECT_EQ(rightClicked.events, (Events{"stop clipboard listener", "tray removed",
                                         "log: 程序被人结束！", "exit 0"}));
}

// The start in its order: the help box before the window shows, the icon once it
// shows, the clipboard only once the browser box is hosted.
TEST(StartUp, HelpBoxThenIconThenTheClipboardListenerOnceTheBrowserIsHosted) {
  FakeDesktop desk;
  OnWindowCreated();
  EXPECT_EQ(desk.events, (Events{"set box: " + HelpText()}));
  EXPECT_EQ(desk.helpBox, HelpText());
  OnWindowShown();
  OnBrowserHosted();
  EXPECT_EQ(desk.events, (Events{"set box: " + HelpText(), "tray: Brantwell-左键打开右键退出",
                                 "start clipboard listener"}));
  EXPECT_TRUE(desk.LogEntries().empty());
}

// The help box's lines as a user reads them.
std::vector<Text> HelpLines() {
  const Text help = HelpText();
  std::vector<Text> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = help.find("\r\n", from)) != Text::npos; from = at + 2) {
    lines.push_back(help.substr(from, at - from));
  }
  lines.push_back(help.substr(from));
  return lines;
}

TEST(HelpText, ReadsAsFiveLinesAroundOneExampleLink) {
  EXPECT_EQ(HelpLines(), (std::vector<Text>{
                       "服务器好像不够稳定了，且用且珍惜！直接复制别人分享的地址粘贴进来就行了",
                       "链接:https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA 提取码:k7qe "
                       "复制这段内容后打开百度网盘手机App，操作更方便哦",
                       "链接：https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA 提取码：k7qe",
                       "https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA#k7qe",
                       "支持‘提取码’为‘密码’！",
                   }));
}

TEST(HelpText, ItsExampleLinesAreRecognisedWhenTyped) {
  const std::vector<Text> lines = HelpLines();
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
// forwards WM_CLIPBOARDUPDATE; the examination follows from the loop, on a timer.
// Changes the monitor makes itself notify the same way.
class ClipboardMonitor : public ::testing::Test {
 protected:
  ClipboardMonitor() {
    desk.onClipboardNotification = [this] {
      ++notifications;
      OnClipboardNotification();
    };
  }

  // The notification alone, as the window procedure sees it.
  void Notify(const Text& text) {
    desk.clipboard = text;
    desk.clipboardHasText = true;
    ++notifications;
    OnClipboardNotification();
  }
  // The notification and then whatever its timers lead to.
  void Copy(const Text& text) {
    Notify(text);
    while (timers.FireNext()) {
    }
  }

  FakeDesktop desk;
  testing::FakeTimers timers;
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

// The marker holds what a run stored, which no copy's candidate ("a" + the text)
// equals: the same link copied again is recognised again.
TEST_F(ClipboardMonitor, TheSameLinkCopiedTwiceRunsTwice) {
  const Text copied = "https://pan.baidu.com/s/1AbCdEf 提取码 wxyz";
  const Text t = "https://pan.baidu.com/s/1AbCdEf提取码wxyz";
  for (int copy = 1; copy <= 2; ++copy) {
    desk.events.clear();
    Copy(copied);
    EXPECT_EQ(desk.events, (Events{"log: 已获取剪贴板内容：" + t, "resolve: 1AbCdEf wxyz"})) << copy;
    EXPECT_EQ(LastLinkMarker, "所需字符串") << copy;
  }
  EXPECT_EQ(desk.clipboard, copied);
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
  // A message box's loop fires timers too: the inner copy is examined inside it.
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

TEST_F(ClipboardMonitor, TheNotificationOnlyStartsATimerAndTheExaminationFollows) {
  const Text link = "https://pan.baidu.com/s/1Later#abcd";
  Notify(link);
  EXPECT_TRUE(desk.events.empty()) << "examined inside the notification";
  EXPECT_EQ(desk.clipboardReads, 0);
  EXPECT_EQ(timers.started, std::vector<std::uint32_t>{0});
  ASSERT_TRUE(timers.FireNext());
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{"1Later", "abcd"}}));
  EXPECT_EQ(timers.Pending(), 0u);
}

TEST_F(ClipboardMonitor, ANewerChangeTakesThePlaceOfOneNotYetExamined) {
  Notify("https://pan.baidu.com/s/1GoneAway#aaaa");
  Notify("https://pan.baidu.com/s/1KeptHere#bbbb");
  while (timers.FireNext()) {
  }
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{"1KeptHere", "bbbb"}}));
  EXPECT_EQ(desk.clipboardReads, 1);
}

// Another program holds the clipboard open right when it changes: read again on
// timers, never by waiting, until it lets go or a second has passed.
TEST_F(ClipboardMonitor, AClipboardHeldOpenIsReadAgainForASecondThenLogged) {
  const Text link = "https://pan.baidu.com/s/1HeldOpen#wxyz";
  struct Row {
    const char* why;
    std::uint64_t heldMs;  // from the change on
    bool read;
  };
  const Row rows[] = {
      {"let go at once", 0, true},
      {"let go after 300 ms", 300, true},
      {"let go right at the second", 1000, true},
      {"held longer than a second", 1050, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    FakeDesktop fresh;
    testing::FakeTimers clock;
    fresh.clipboard = link;
    fresh.clipboardHasText = true;
    fresh.clipboardHeldElsewhere = row.heldMs > 0;
    OnClipboardNotification();
    clock.Advance(row.heldMs == 0 ? 0 : row.heldMs - 1);
    if (row.read && row.heldMs > 0) {
      EXPECT_TRUE(fresh.LogMessages().empty()) << "given up early";
    }
    fresh.clipboardHeldElsewhere = false;
    clock.Advance(5000);
    EXPECT_EQ(clock.Pending(), 0u);
    if (row.read) {
      EXPECT_EQ(fresh.resolutions, (std::vector<std::pair<Text, Text>>{{"1HeldOpen", "wxyz"}}));
      EXPECT_EQ(fresh.LogMessages(),
                std::vector<Text>{"已获取剪贴板内容：https://pan.baidu.com/s/1HeldOpen#wxyz"});
    } else {
      EXPECT_TRUE(fresh.resolutions.empty());
      EXPECT_EQ(fresh.LogMessages(), std::vector<Text>{kClipboardUnreadLog});
    }
    // Every wait between reads is a timer of its own: nothing slept.
    for (std::size_t i = 1; i < clock.started.size(); ++i) {
      EXPECT_EQ(clock.started[i], kClipboardRetryMs) << i;
    }
    EXPECT_LE(clock.started.size() - 1, kClipboardRetryLimitMs / kClipboardRetryMs);
  }
}

TEST_F(ClipboardMonitor, AnUntickedBoxAtTheExaminationLeavesTheClipboardUnread) {
  Notify("https://pan.baidu.com/s/1Unticked");
  desk.checked = false;
  while (timers.FireNext()) {
  }
  EXPECT_TRUE(desk.events.empty());
  EXPECT_EQ(desk.clipboardReads, 0);
}

}  // namespace
}  // namespace qv
