// The real main window, built once for the suite and never destroyed: destroying
// it ends the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/runtime.h"
#include "platform/win32/browser_box_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/wide_text_win.h"
#include "test_window.h"
#include "ui/handlers.h"
#include "ui/main_window_win.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

std::wstring WideText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop = new win::WindowsDesktop(kTrayIconId, kTrayCallbackMessage);
    window = new ui::MainWindow(*desktop);
    created = window->Create();
  }

  void SetUp() override {
    ASSERT_TRUE(created);
    saved = Installed();
    Installed().desktop = desktop;
    Installed().clock = &SystemClock();
  }
  void TearDown() override { Installed() = saved; }

  static HWND Main() { return window->Handle(); }
  static HWND Child(int id) { return ::GetDlgItem(Main(), id); }
  static LONG_PTR Style(int id) { return ::GetWindowLongPtrW(Child(id), GWL_STYLE); }

  static inline win::WindowsDesktop* desktop = nullptr;
  static inline ui::MainWindow* window = nullptr;
  static inline bool created = false;
  Services saved;
};

TEST_F(MainWindowTest, IsAFixedWindowOfItsSizeCentredAndHidden) {
  EXPECT_EQ(WideText(Main()), kMainWindowTitle);
  RECT outer;
  ::GetWindowRect(Main(), &outer);
  EXPECT_EQ(outer.right - outer.left, 617);
  EXPECT_EQ(outer.bottom - outer.top, 494);
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 1);
  EXPECT_NEAR(outer.top - work.top, work.bottom - outer.bottom, 1);
  LONG_PTR style = ::GetWindowLongPtrW(Main(), GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_FALSE(::IsWindowVisible(Main())) << "shown only after the created event";
}

TEST_F(MainWindowTest, ControlsHaveTheirPlacesTextsAndStackingOrder) {
  struct Row {
    int id;
    int x, y, width, height;
    const wchar_t* text;
  };
  // Stacking order, top to bottom.
  const Row rows[] = {
      {kId编辑框3, 6, 186, 464, 35, L""},
      {kId选择框1, 481, 190, 120, 24, L"开启监听剪贴板"},
      {kId标签2, 9, 184, 368, 33, L""},
      {kId标签1, 134, 440, 472, 24,
       L"配合IDM下载速度还是比较可观，使用前可以重启光猫切换IP。一定要点击“点我下载”"},
      {kId按钮1, 8, 440, 112, 24, L"IDM6.38.1蓝奏下载"},
      {kId超文本浏览框1, 6, 222, 600, 216, nullptr},
      {kId编辑框2, 6, 62, 600, 122, L""},
      {kId度盘链接, 8, 13, 80, 40, L"度盘链接"},
      {kId编辑框1, 93, 13, 512, 40, L""},
  };
  std::vector<int> stacked;
  for (HWND child = ::GetWindow(Main(), GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    stacked.push_back(::GetDlgCtrlID(child));
  }
  std::vector<int> expectedOrder;
  for (const Row& row : rows) {
    expectedOrder.push_back(row.id);
    HWND control = Child(row.id);
    ASSERT_NE(control, nullptr) << row.id;
    RECT bounds;
    ::GetWindowRect(control, &bounds);
    ::MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, row.x) << row.id;
    EXPECT_EQ(bounds.top, row.y) << row.id;
    EXPECT_EQ(bounds.right - bounds.left, row.width) << row.id;
    EXPECT_EQ(bounds.bottom - bounds.top, row.height) << row.id;
    if (row.text != nullptr) {
      EXPECT_EQ(WideText(control), row.text) << row.id;
    }
  }
  EXPECT_EQ(stacked, expectedOrder);
}

TEST_F(MainWindowTest, NamedFontsAreGb2312WithTheirCharacterHeights) {
  struct Row {
    int id;
    int height;  // 0: the default GUI font
    bool bold;
  };
  const Row rows[] = {
      {kId编辑框3, 0, false},  {kId选择框1, 14, false}, {kId标签2, 0, false},
      {kId标签1, 0, false},    {kId按钮1, 0, false},    {kId编辑框2, 14, true},
      {kId度盘链接, 19, true}, {kId编辑框1, 16, false},
  };
  for (const Row& row : rows) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(Child(row.id), WM_GETFONT, 0, 0));
    if (row.height == 0) {
      EXPECT_EQ(font, ::GetStockObject(DEFAULT_GUI_FONT)) << row.id;
      continue;
    }
    LOGFONTW logical{};
    ASSERT_NE(::GetObjectW(font, sizeof logical, &logical), 0) << row.id;
    EXPECT_EQ(logical.lfHeight, -row.height) << row.id;
    EXPECT_EQ(logical.lfWeight, row.bold ? FW_BOLD : FW_NORMAL) << row.id;
    EXPECT_EQ(logical.lfCharSet, GB2312_CHARSET) << row.id;
    EXPECT_STREQ(logical.lfFaceName, L"微软雅黑") << row.id;
  }
}

TEST_F(MainWindowTest, BoxesHaveTheirSettings) {
  const LONG_PTR scrollBars = WS_VSCROLL | WS_HSCROLL;
  // The log box: editable, multi-line, wrapping, no scroll bars.
  EXPECT_EQ(Style(kId编辑框3) & (ES_MULTILINE | ES_AUTOVSCROLL), ES_MULTILINE | ES_AUTOVSCROLL);
  EXPECT_EQ(Style(kId编辑框3) & (ES_AUTOHSCROLL | ES_READONLY | WS_DISABLED | scrollBars), 0);
  // The help box: disabled, multi-line, wrapping, no scroll bars.
  EXPECT_EQ(Style(kId编辑框2) & (ES_MULTILINE | WS_DISABLED), ES_MULTILINE | WS_DISABLED);
  EXPECT_EQ(Style(kId编辑框2) & (ES_AUTOHSCROLL | scrollBars), 0);
  // The link box: one line, no length limit.
  EXPECT_EQ(Style(kId编辑框1) & (ES_MULTILINE | ES_AUTOHSCROLL), ES_AUTOHSCROLL);
  EXPECT_GT(::SendMessageW(Child(kId编辑框1), EM_GETLIMITTEXT, 0, 0), 0x10000);
  for (int box : {kId编辑框1, kId编辑框2, kId编辑框3}) {
    EXPECT_TRUE(::GetWindowLongPtrW(Child(box), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << box;
  }
  EXPECT_EQ(::SendMessageW(Child(kId选择框1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Style(kId选择框1) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(Style(kId选择框1) & BS_LEFTTEXT, 0) << "box left of the text";
}

TEST_F(MainWindowTest, TheHelpBoxHoldsTheWholeHelpText) {
  SetContent(*desktop, Control::编辑框2, HelpText());
  EXPECT_EQ(GetContent(*desktop, Control::编辑框2), HelpText());
}

TEST_F(MainWindowTest, TheLogBoxKeepsEveryEntryOfALongRun) {
  const Text entry = "\r\n[14时30分]->已获取：https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA";
  const std::size_t before = static_cast<std::size_t>(::GetWindowTextLengthW(Child(kId编辑框3)));
  const std::size_t entryLength = win::ToUtf16(entry).size();
  constexpr int kEntries = 1500;  // well past an edit box's default 30,000 characters
  for (int i = 0; i < kEntries; ++i) desktop->AppendEditText(Control::编辑框3, entry);
  EXPECT_EQ(static_cast<std::size_t>(::GetWindowTextLengthW(Child(kId编辑框3))),
            before + entryLength * kEntries);
  Text all = GetContent(*desktop, Control::编辑框3);
  EXPECT_EQ(all.substr(all.size() - entry.size()), entry);
}

TEST_F(MainWindowTest, CloseRequestsHideTheWindowAndTheTrayShowsItAgain) {
  desktop->SetProperty(Control::主窗口, Property::Visible, true);
  ::SendMessageW(Main(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(Main()));
  EXPECT_FALSE(::IsWindowVisible(Main()));

  ::SendMessageW(Main(), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
  EXPECT_FALSE(::IsWindowVisible(Main())) << "the double click itself does nothing";
  ::SendMessageW(Main(), kTrayCallbackMessage, kTrayIconId, WM_MOUSEMOVE);
  EXPECT_FALSE(::IsWindowVisible(Main()));
  ::SendMessageW(Main(), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
  EXPECT_TRUE(::IsWindowVisible(Main()));

  // Esc in the link box is a close request too.
  ::PostMessageW(Child(kId编辑框1), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  desktop->ProcessPendingEvents();
  EXPECT_FALSE(::IsWindowVisible(Main()));
  desktop->SetTrayIcon(false, {});
}

TEST_F(MainWindowTest, TheSystemsEndOfSessionQuestionIsAnsweredYes) {
  EXPECT_EQ(::SendMessageW(Main(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(::IsWindow(Main()));
}

// The web-browser control comes with the loop's first message, after the window is
// shown: until then the box is an empty area, and hosting the control later leaves
// the box where it stood among the controls.
TEST_F(MainWindowTest, TheBrowserControlComesLaterIntoTheSameBox) {
  const auto stacking = [] {
    std::vector<HWND> order;
    for (HWND child = ::GetWindow(Main(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      order.push_back(child);
    }
    return order;
  };
  const HWND box = Child(kId超文本浏览框1);
  const std::vector<HWND> before = stacking();
  ASSERT_NE(desktop->Browser(), nullptr);
  EXPECT_FALSE(desktop->Browser()->HasBrowser()) << "hosted before the loop ran";

  window->HostBrowserSoon();
  Pump();

  // Whether the system has the control at all, a box made and hosted at once shows.
  TestWindow other;
  RECT bounds{0, 0, 100, 100};
  const bool systemHasOne = win::BrowserBox::Create(other.Handle(), 1, bounds)->HasBrowser();
  EXPECT_EQ(desktop->Browser()->HasBrowser(), systemHasOne);
  EXPECT_EQ(desktop->Browser()->Window(), box);
  EXPECT_EQ(stacking(), before);
}

}  // namespace
}  // namespace qv::wintest
