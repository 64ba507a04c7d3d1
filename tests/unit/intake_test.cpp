#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_desktop.h"
#include "links/links.h"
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

TEST(OnLinkBoxMouseDown, EmptiesTheBoxAndRunsTheIntakeOnce) {
  struct Row {
    const char* why;
    bool recognizerHasRun;
    Events events;
  };
  const Row rows[] = {
      // A link copied before start survives the click that precedes its paste.
      {"right after start", false, {"set 编辑框1: ", "log: 已获取该条内容"}},
      {"after a recognizer run", true, {"set 编辑框1: ", "log: 已获取："}},
  };
  for (const Row& row : rows) {
    FakeDesktop desk;
    if (row.recognizerHasRun) RecognizeShareLink("a");
    desk.linkBox = "https://pan.baidu.com/s/1Old";
    desk.clipboard = "https://pan.baidu.com/s/1Copied";
    desk.clipboardHasText = true;
    OnLinkBoxMouseDown(10, 12, 0);
    EXPECT_EQ(desk.clipboard, "https://pan.baidu.com/s/1Copied") << row.why;
    EXPECT_EQ(desk.events, row.events) << row.why;
    EXPECT_EQ(desk.linkBox, "") << row.why;
    EXPECT_TRUE(desk.messages.empty()) << row.why;
  }
}

TEST(OnLinkTextChanged, TypingALinkByHandDrawsMessagesOnTheWay) {
  FakeDesktop desk;
  const Text link = "https://pan.baidu.com/s/1AbCdE";
  Text typed;
  for (char c : link) {
    typed += c;
    SetContent(desk, Control::编辑框1, typed);
  }
  // "https://pan.baidu.com/" and ".../s" hold no link form yet; from ".../s/" on the
  // identifier is too short up to its sixth byte.
  const Text m2 = kNoLinkFormMessage;
  const Text m3 = kNoIdentifierMessage;
  EXPECT_EQ(desk.messages, (std::vector<Text>{m2, m2, m3, m3, m3, m3, m3, m3}));
  EXPECT_EQ(desk.resolutions, (std::vector<std::pair<Text, Text>>{{"1AbCdE", ""}}));
  EXPECT_EQ(desk.LogMessages().size(), link.size() + desk.messages.size());
}

}  // namespace
}  // namespace qv
