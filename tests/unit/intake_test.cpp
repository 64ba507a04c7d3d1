#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fakes/fake_timers.h"
#include "links/links.h"
#include "ui/constants.h"
#include "ui/handlers.h"

namespace qv {
namespace {

using testing::FakeDesktop;
using Events = std::vector<std::string>;

TEST(NormalizeTypedLink, LeavesOneFormOfTheCodeMarkerWithoutSpaces) {
  struct Row {
    Text typed;
    Text normalised;
  };
  const Row rows[] = {
      {"  https://pan.baidu.com/s/1Ab Cd  提取码 : wxyz  ", "https://pan.baidu.com/s/1AbCd提取码:wxyz"},
      {"链接：https://pan.baidu.com/s/1AbCd 密码：wxyz", "链接:https://pan.baidu.com/s/1AbCd提取码:wxyz"},
      // Spaces go first, so a spaced-out "密码" is caught too.
      {"密 码:wxyz", "提取码:wxyz"},
      {"提取码：wxyz", "提取码:wxyz"},
      {"   ", ""},
      {"", ""},
      // Tabs, line breaks and ideographic spaces are not spaces here.
      {"\ta\r\nb　c", "\ta\r\nb　c"},
  };
  for (const Row& row : rows) EXPECT_EQ(NormalizeTypedLink(row.typed), row.normalised) << row.typed;
}

struct IntakeRow {
  const char* why;
  Text marker;
  Text box;
  Events events;
  Text markerAfter;
};

TEST(OnLinkTextChanged, LogsAndRecognisesOnlyWhatDiffersFromTheMarker) {
  const Text link = "https://pan.baidu.com/s/1AbCdEf";
  const IntakeRow rows[] = {
      {"unset marker equals the empty box", "", "", {"log: 已获取该条内容"}, ""},
      {"unset marker, a link", "", " " + link + " ", {"log: 已获取：" + link, "resolve: 1AbCdEf "}, "所需字符串"},
      {"marker set, equal text", "所需字符串", "所需字符串", {"log: 已获取该条内容"}, "所需字符串"},
      {"marker set, equal once normalised",
       "所需字符串",
       " 所需 字符串 ",
       {"log: 已获取该条内容"},
       "所需字符串"},
      {"marker set, a different link",
       "所需字符串",
       link,
       {"log: 已获取：" + link, "resolve: 1AbCdEf "},
       "所需字符串"},
      {"marker set, empty box: the recognizer gets \"a\" and stays silent",
       "所需字符串",
       "",
       {"log: 已获取："},
       "所需字符串"},
  };
  for (const IntakeRow& row : rows) {
    FakeDesktop desk;
    desk.clipboard = "copied";
    desk.clipboardHasText = true;
    LastLinkMarker = row.marker;
    desk.linkBox = row.box;
    OnLinkTextChanged();
    EXPECT_EQ(desk.events, row.events) << row.why;
    EXPECT_EQ(LastLinkMarker, row.markerAfter) << row.why;
    EXPECT_EQ(desk.linkBox, row.box) << row.why;
    // The equal branch only logs: what the user copied stays in the clipboard.
    EXPECT_EQ(desk.clipboard, "copied") << row.why;
    EXPECT_EQ(desk.clipboardClears, 0) << row.why;
  }
}

TEST(IsOneKeyEdit, TellsOneCharacterPutInOrTakenOutFromAnythingElse) {
  struct Row {
    Text before;
    Text after;
    bool oneKey;
  };
  const Row rows[] = {
      {"", "h", true},
      {"https:/", "https://", true},
      {"https://", "https:/", true},          // a Backspace
      {"pan.baidu", "pan.bxaidu", true},       // a key in the middle
      {"链接", "链接：", true},                 // one character of two bytes
      {"链接", "链x接", true},
      {"链接", "链", true},
      {"", "ab", false},                       // a paste of two characters
      {"", "链接", false},
      {"abc", "abc", false},                   // the same text written again
      {"abc", "abd", false},                   // one replaced, not put in
      {"abc", "", false},
      {"https://pan", "x", false},             // typed over a selection
      // The lead byte of 链 (C1 B4) and of 恋 (C1 B5): one byte in common, no character.
      {"链", "恋链", true},
      {"链", "链恋", true},
      {"链", "恋", false},
      {"\xC1", "\xC1\xB4", false},             // a lone lead byte made whole is no new key
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsOneKeyEdit(row.before, row.after), row.oneKey)
        << ::testing::PrintToString(row.before) << " -> " << ::testing::PrintToString(row.after);
  }
}

// Keys typed one by one into the box, each a change of the box's content.
class Typing : public ::testing::Test {
 protected:
  // Into the desktop installed last; ASCII keys, one byte each.
  static void Type(std::string_view keys) {
    auto& installed = static_cast<FakeDesktop&>(Desktop());
    for (char key : keys) {
      installed.linkBox.push_back(key);
      ASSERT_TRUE(installed.onLinkBoxChanged);
      installed.onLinkBoxChanged();
    }
  }
  void Rest(std::uint64_t ms = kTypingRestMs) { timers.Advance(ms); }

  FakeDesktop desk;
  testing::FakeTimers timers;
};

TEST_F(Typing, ALinkTypedByHandIsTakenOnceWhenTypingRests) {
  const Text link = "https://pan.baidu.com/s/1AbCdE";
  for (char key : link) {
    Type(std::string_view(&key, 1));
    Rest(kTypingRestMs - 1);
  }
  EXPECT_TRUE(desk.events.empty()) << "taken before typing rested";
  Rest(1);
  EXPECT_EQ(desk.events, (Events{"log: 已获取：" + link, "resolve: 1AbCdE "}));
}

TEST_F(Typing, AFailureAtRestIsLoggedAndItsBoxComesAtEnter) {
  struct Row {
    const char* why;
    Text typed;
    Text message;
    Text failureLog;
    Text boxAfterEnter;
  };
  const Row rows[] = {
      {"a half link", "https://pan.baidu.com/s/1ab", kNoIdentifierMessage, kNotRecognisedLog,
       "https://pan.baidu.com/s/1ab"},
      // Emptied with its box only, never under the user's fingers.
      {"no share host", "thistextholdsnosharehostatall", kNoOriginMessage, kNoOriginLog, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    FakeDesktop fresh;
    Type(row.typed);
    Rest();
    const Events atRest = {"log: 已获取：" + row.typed, "log: " + row.failureLog};
    EXPECT_EQ(fresh.events, atRest);
    EXPECT_TRUE(fresh.messages.empty());
    EXPECT_EQ(fresh.linkBox, row.typed);

    OnLinkBoxEnter();
    ASSERT_EQ(fresh.messages, std::vector<Text>{row.message});
    EXPECT_EQ(fresh.linkBox, row.boxAfterEnter);
    // A second Enter has nothing new to tell.
    const std::size_t told = fresh.events.size();
    OnLinkBoxEnter();
    EXPECT_EQ(fresh.events.size(), told);
  }
}

TEST_F(Typing, EnterTakesTheTextAtOnceWithItsBox) {
  Type("https://pan.baidu.com/s/1ab");
  OnLinkBoxEnter();
  EXPECT_EQ(desk.messages, std::vector<Text>{kNoIdentifierMessage});
  Rest(5000);
  EXPECT_EQ(desk.LogMessages(),
            (std::vector<Text>{"已获取：https://pan.baidu.com/s/1ab", kNotRecognisedLog}))
      << "the rest timer still ran";
}

TEST_F(Typing, EnterAfterALinkWasTakenAsksForNothingMore) {
  Type("https://pan.baidu.com/s/1AbCdE");
  Rest();
  OnLinkBoxEnter();
  EXPECT_EQ(desk.resolutions.size(), 1u);
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(Typing, AChangeOfMoreThanOneCharacterIsTakenAtOnceAndEndsTheTyping) {
  Type("https://pan.baidu.com/s/1ab");
  // A paste over the selected text: the box shows its failure at once, as before.
  SetContent(desk, Control::编辑框1, "https://pan.baidu.com/s/1Pasted#abcd");
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{"1Pasted", "abcd"}}));
  Rest(5000);
  EXPECT_EQ(desk.resolutions.size(), 1u) << "the half link was taken after all";
  EXPECT_TRUE(desk.messages.empty());

  SetContent(desk, Control::编辑框1, "https://pan.baidu.com/disk/home");
  EXPECT_EQ(desk.messages, std::vector<Text>{kNoLinkFormMessage});
}

TEST_F(Typing, WithoutATimerEveryChangeIsTakenAtOnce) {
  timers.refuse = true;
  Type("https://pan.baidu.com/s/1AbCdE");
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{"1AbCdE", ""}}));
}

}  // namespace
}  // namespace qv
