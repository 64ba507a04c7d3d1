// What the logic relies on from the desktop services, one body for the recording
// fake (natively) and the Win32 services (under Wine). Each build instantiates the
// suite with a harness of its own:
//   struct Harness {
//     DesktopServices& Desktop();
//     void OnContentChanged(Control box, std::function<void()> handler);
//     Text ShownTooltip();   // what the tray icon shows now
//     void Settle();         // lets queued window work happen
//     void Wait(int milliseconds);
//     void HoldClipboard(bool held);  // another program opens or closes the clipboard
//   };
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace qv::contract {

template <typename Harness>
class DesktopContract : public ::testing::Test {
 protected:
  Harness harness;
  DesktopServices& desktop() { return harness.Desktop(); }
  // The window system may report a change of visibility late: polled, not slept.
  bool VisibleBecomes(Control control, bool expected) {
    for (int i = 0; i < 100; ++i) {
      harness.Settle();
      if (GetFlag(desktop(), control, Property::Visible) == expected) return true;
      harness.Wait(50);
    }
    return false;
  }
};

TYPED_TEST_SUITE_P(DesktopContract);

TYPED_TEST_P(DesktopContract, ClipboardTextRoundTrips) {
  const Text texts[] = {
      "https://pan.baidu.com/s/1AbC-dEf 提取码: wx12",
      "第一行\r\n第二行\t 尾",
      "a",
  };
  DesktopServices& desktop = this->desktop();
  for (const Text& text : texts) {
    desktop.SetClipboardText(text);
    EXPECT_TRUE(desktop.ClipboardHasText()) << text;
    EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>(text));
  }
  desktop.ClearClipboard();
  EXPECT_FALSE(desktop.ClipboardHasText());
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>(""));
}

// Another program that has the clipboard open is told apart from a clipboard without
// text, and the read does not wait for it to let go.
TYPED_TEST_P(DesktopContract, AClipboardHeldElsewhereIsUnreadableNotEmpty) {
  DesktopServices& desktop = this->desktop();
  desktop.SetClipboardText("held text");
  this->harness.HoldClipboard(true);
  EXPECT_TRUE(desktop.ClipboardHasText()) << "asked without opening it";
  EXPECT_EQ(desktop.GetClipboardText(), std::nullopt);
  this->harness.HoldClipboard(false);
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>("held text"));

  desktop.ClearClipboard();
  this->harness.HoldClipboard(true);
  EXPECT_FALSE(desktop.ClipboardHasText());
  EXPECT_EQ(desktop.GetClipboardText(), std::nullopt);
  this->harness.HoldClipboard(false);
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>(""));
}

TYPED_TEST_P(DesktopContract, TooltipKeeps62BytesAndNoHalfCharacter) {
  const Text a61(61, 'a');
  Text hanzi31;
  for (int i = 0; i < 31; ++i) hanzi31 += "图";
  Text aHanzi31 = "a", aHanzi30 = "a";
  aHanzi31 += hanzi31;
  aHanzi30 += hanzi31.substr(0, 60);
  const struct {
    Text tooltip;
    Text shown;
  } rows[] = {
      {"蓝奏下载", "蓝奏下载"},
      {a61 + "b", a61 + "b"},
      {a61 + "bc", a61 + "b"},
      // The character at bytes 62-63 would be cut in half: it goes whole.
      {a61 + "图", a61},
      {hanzi31, hanzi31},
      {aHanzi31, aHanzi30},
  };
  DesktopServices& desktop = this->desktop();
  for (const auto& row : rows) {
    desktop.SetTrayIcon(true, row.tooltip);
    this->harness.Settle();
    EXPECT_EQ(this->harness.ShownTooltip(), row.shown) << row.tooltip;
  }
  desktop.SetTrayIcon(false, "");
}

TYPED_TEST_P(DesktopContract, AContentWriteRaisesTheHandlerOnceWithTheTextInPlace) {
  DesktopServices& desktop = this->desktop();
  std::vector<Text> seen;
  this->harness.OnContentChanged(Control::编辑框1,
                                 [&] { seen.push_back(GetContent(desktop, Control::编辑框1)); });
  // The same text twice: the second write raises it too.
  const Text writes[] = {"https://pan.baidu.com/s/1x", "https://pan.baidu.com/s/1x", "中文", ""};
  for (const Text& text : writes) {
    seen.clear();
    SetContent(desktop, Control::编辑框1, text);
    EXPECT_EQ(seen, std::vector<Text>{text}) << "right after the write: " << text;
    this->harness.Settle();
    EXPECT_EQ(seen, std::vector<Text>{text}) << "and no more later: " << text;
    EXPECT_EQ(GetContent(desktop, Control::编辑框1), text);
  }
}

TYPED_TEST_P(DesktopContract, VisibleIsAskedAndSetPerControl) {
  DesktopServices& desktop = this->desktop();
  desktop.SetProperty(Control::主窗口, Property::Visible, true);
  ASSERT_TRUE(this->VisibleBecomes(Control::主窗口, true));
  EXPECT_TRUE(GetFlag(desktop, Control::编辑框1, Property::Visible));

  desktop.SetProperty(Control::编辑框1, Property::Visible, false);
  EXPECT_TRUE(this->VisibleBecomes(Control::编辑框1, false));
  EXPECT_TRUE(GetFlag(desktop, Control::主窗口, Property::Visible)) << "only the box hides";
  EXPECT_TRUE(GetFlag(desktop, Control::编辑框3, Property::Visible));

  // A control in a hidden window is hidden, whatever its own state.
  desktop.SetProperty(Control::主窗口, Property::Visible, false);
  EXPECT_TRUE(this->VisibleBecomes(Control::主窗口, false));
  EXPECT_FALSE(GetFlag(desktop, Control::编辑框3, Property::Visible));
  desktop.SetProperty(Control::主窗口, Property::Visible, true);
  EXPECT_TRUE(this->VisibleBecomes(Control::编辑框3, true));
  EXPECT_FALSE(GetFlag(desktop, Control::编辑框1, Property::Visible)) << "still hidden itself";
}

TYPED_TEST_P(DesktopContract, AValueOfTheWrongTypeIsIgnored) {
  DesktopServices& desktop = this->desktop();
  int raised = 0;
  this->harness.OnContentChanged(Control::编辑框1, [&] { ++raised; });
  SetContent(desktop, Control::编辑框1, "keep");
  desktop.SetProperty(Control::选择框1, Property::Checked, true);
  desktop.SetProperty(Control::主窗口, Property::Visible, true);
  ASSERT_TRUE(this->VisibleBecomes(Control::主窗口, true));
  raised = 0;

  desktop.SetProperty(Control::编辑框1, Property::Content, PropertyValue{false});
  desktop.SetProperty(Control::选择框1, Property::Checked, PropertyValue{Text("0")});
  desktop.SetProperty(Control::主窗口, Property::Visible, PropertyValue{Text()});
  this->harness.Settle();
  EXPECT_EQ(GetContent(desktop, Control::编辑框1), "keep");
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(GetFlag(desktop, Control::选择框1, Property::Checked));
  EXPECT_TRUE(GetFlag(desktop, Control::主窗口, Property::Visible));

  desktop.SetProperty(Control::选择框1, Property::Checked, false);
  EXPECT_FALSE(GetFlag(desktop, Control::选择框1, Property::Checked));
}

REGISTER_TYPED_TEST_SUITE_P(DesktopContract, ClipboardTextRoundTrips,
                            AClipboardHeldElsewhereIsUnreadableNotEmpty,
                            TooltipKeeps62BytesAndNoHalfCharacter,
                            AContentWriteRaisesTheHandlerOnceWithTheTextInPlace,
                            VisibleIsAskedAndSetPerControl, AValueOfTheWrongTypeIsIgnored);

}  // namespace qv::contract
