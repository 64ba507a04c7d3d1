// The tooltip limit, the TrayIconImage resource and the icon on a real window.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/desktop_win.h"
#include "platform/win32/tray_icon_win.h"
#include "test_window.h"
#include "ui/handlers.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

Text Repeat(const Text& piece, int times) {
  Text out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(CutTooltip, KeepsAtMost62BytesAndNoHalfCharacter) {
  struct Row {
    Text tooltip;
    Text expected;
  };
  const Text a61(61, 'a');
  const Text a62(62, 'a');
  const Text a60(60, 'a');
  const Row rows[] = {
      {"", ""},
      {kFirstTooltip, kFirstTooltip},
      {kHiddenTooltip, kHiddenTooltip},
      {a62, a62},
      {a62 + "b", a62},
      {a60 + "图", a60 + "图"},
      // The character would need bytes 62 and 63: it is left out whole.
      {a61 + "图标", a61},
      // 32 double-byte characters: the first 31 fit.
      {Repeat("图标", 16), Repeat("图标", 15) + "图"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(win::CutTooltip(row.tooltip), row.expected) << row.tooltip;
  }
}

TEST(TrayIconImage, IsOne128PixelImageAt32BitsInAnIcoFile) {
  std::basic_string_view<unsigned char> ico = win::TrayIconImageBytes();
  ASSERT_EQ(ico.size(), 67646u);
  auto word = [&](std::size_t at) { return ico[at] | ico[at + 1] << 8; };
  EXPECT_EQ(word(0), 0);
  EXPECT_EQ(word(2), 1);  // icon, not cursor
  EXPECT_EQ(word(4), 1);  // one image
  EXPECT_EQ(ico[6], 128);
  EXPECT_EQ(ico[7], 128);
  EXPECT_EQ(word(12), 32);

  win::IconHandle icon = win::LoadTrayIconImage();
  ASSERT_TRUE(icon);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(icon.Get(), &info));
  BITMAP color{};
  ::GetObjectW(info.hbmColor, sizeof color, &color);
  EXPECT_EQ(color.bmWidth, 128);
  EXPECT_EQ(color.bmHeight, 128);
  EXPECT_EQ(color.bmBitsPixel, 32);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
}

TEST(IconFromIcoFile, RefusesWhatIsNotAnIcoFile) {
  std::basic_string_view<unsigned char> good = win::TrayIconImageBytes();
  ASSERT_FALSE(good.empty());
  std::basic_string<unsigned char> cursor(good), offsetPastEnd(good), sizePastEnd(good);
  cursor[2] = 2;
  offsetPastEnd[18] = 0xFF, offsetPastEnd[19] = 0xFF;
  sizePastEnd[14] = 0xFF, sizePastEnd[15] = 0xFF;
  struct Row {
    const char* what;
    std::basic_string_view<unsigned char> bytes;
  };
  const Row rows[] = {
      {"empty", {}},
      {"header only", good.substr(0, 6)},
      {"cursor", cursor},
      {"image offset past the end", offsetPastEnd},
      {"image size past the end", sizePastEnd},
      {"image cut short", good.substr(0, good.size() - 100)},
  };
  for (const Row& row : rows) {
    EXPECT_FALSE(win::IconFromIcoFile(row.bytes.data(), row.bytes.size())) << row.what;
  }
  EXPECT_TRUE(win::IconFromIcoFile(good.data(), good.size()));
}

TEST(TrayIcon, IsAddedReplacedAndRemovedOnARealWindow) {
  TestWindow window;
  win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage);
  tray.SetWindow(window.Handle());
  EXPECT_FALSE(tray.Remove()) << "nothing to remove yet";
  EXPECT_TRUE(tray.Set(kFirstTooltip));
  EXPECT_TRUE(tray.Shown());
  EXPECT_TRUE(tray.Set(kHiddenTooltip));
  EXPECT_TRUE(tray.Remove());
  EXPECT_FALSE(tray.Shown());
  EXPECT_FALSE(tray.Remove());
  EXPECT_TRUE(tray.Set(kHiddenTooltip)) << "added again after removal";
}

}  // namespace
}  // namespace qv::wintest
