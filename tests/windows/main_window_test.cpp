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

std::string Utf8Of(const std::wstring& text) {
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(static_cast<std::size_t>(::WideCharToMultiByte(
      CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
      static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

std::wstring WideText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The DPI this run is for (QV_EXPECT_DPI, else 96). A run meant for 144 DPI whose
// prefix came up at 96 would otherwise pass on the table's own figures.
UINT ExpectedDpi() {
  wchar_t value[16] = {};
  if (::GetEnvironmentVariableW(L"QV_EXPECT_DPI", value, 16) == 0) return 96;
  return static_cast<UINT>(_wtoi(value));
}

// A length of the table at the DPI, and how far the window may be off it: to the
// pixel at 96 DPI, within one elsewhere.
double At(int pixels, UINT dpi) { return pixels * static_cast<double>(dpi) / 96; }
double Slack(UINT dpi) { return dpi == 96 ? 0 : 1; }

struct Placed {
  int id;
  int x, y, width, height;
  const wchar_t* text;  // null: not compared
  int fontHeight;       // at 96 DPI; 0: the default GUI font
  bool bold;
};
// Stacking order, top to bottom, at 96 DPI.
const Placed kTable[] = {
    {kId编辑框3, 6, 186, 464, 35, L"", 0, false},
    {kId选择框1, 481, 190, 120, 24, L"开启监听剪贴板", 14, false},
    {kId标签2, 9, 184, 368, 33, L"", 0, false},
    {kId标签1, 134, 440, 472, 24,
     L"配合IDM下载速度还是比较可观，使用前可以重启光猫切换IP。一定要点击“点我下载”", 0, false},
    {kId按钮1, 8, 440, 112, 24, L"IDM6.38.1蓝奏下载", 0, false},
    {kId超文本浏览框1, 6, 222, 600, 216, nullptr, 0, false},
    {kId编辑框2, 6, 62, 600, 122, nullptr, 14, true},
    {kId度盘链接, 8, 13, 80, 40, L"度盘链接", 19, true},
    {kId编辑框1, 93, 13, 512, 40, nullptr, 16, false},
};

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

  static RECT Bounds(HWND control) {
    RECT bounds;
    ::GetWindowRect(control, &bounds);
    ::MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
  }

  // Every control where the table puts it at the DPI, with its font's height.
  static void ExpectLaidOutFor(UINT dpi) {
    for (const Placed& row : kTable) {
      SCOPED_TRACE("control " + std::to_string(row.id) + " at " + std::to_string(dpi) + " DPI");
      HWND control = Child(row.id);
      ASSERT_NE(control, nullptr);
      const RECT bounds = Bounds(control);
      EXPECT_NEAR(bounds.left, At(row.x, dpi), Slack(dpi));
      EXPECT_NEAR(bounds.top, At(row.y, dpi), Slack(dpi));
      EXPECT_NEAR(bounds.right - bounds.left, At(row.width, dpi), Slack(dpi));
      EXPECT_NEAR(bounds.bottom - bounds.top, At(row.height, dpi), Slack(dpi));
      if (row.id == kId超文本浏览框1) continue;
      HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
      LOGFONTW logical{};
      ASSERT_NE(::GetObjectW(font, sizeof logical, &logical), 0);
      if (row.fontHeight == 0) {
        // The stock GUI font is the system's; another DPI gets a copy at its own.
        if (dpi == ::GetDpiForSystem()) {
          EXPECT_EQ(font, ::GetStockObject(DEFAULT_GUI_FONT));
        } else {
          LOGFONTW stock{};
          ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
          EXPECT_NEAR(logical.lfHeight,
                      stock.lfHeight * static_cast<double>(dpi) / ::GetDpiForSystem(), 1);
        }
        continue;
      }
      EXPECT_NEAR(logical.lfHeight, -At(row.fontHeight, dpi), Slack(dpi));
      EXPECT_EQ(logical.lfWeight, row.bold ? FW_BOLD : FW_NORMAL);
      EXPECT_EQ(logical.lfCharSet, GB2312_CHARSET);
      EXPECT_STREQ(logical.lfFaceName, L"微软雅黑");
    }
  }

  static inline win::WindowsDesktop* desktop = nullptr;
  static inline ui::MainWindow* window = nullptr;
  static inline bool created = false;
  Services saved;
};

TEST_F(MainWindowTest, IsAFixedWindowOfItsSizeCentredAndHidden) {
  const UINT dpi = window->Dpi();
  ASSERT_EQ(dpi, ExpectedDpi());
  EXPECT_EQ(::GetDpiForWindow(Main()), dpi);
  EXPECT_EQ(WideText(Main()), kMainWindowTitle);
  RECT outer;
  ::GetWindowRect(Main(), &outer);
  if (dpi == 96) {
    EXPECT_EQ(outer.right - outer.left, 617);
    EXPECT_EQ(outer.bottom - outer.top, 494);
  }
  // The client area of the 617 x 494 window at 96 DPI, scaled.
  const LONG_PTR style = ::GetWindowLongPtrW(Main(), GWL_STYLE);
  RECT frame96{};
  ::AdjustWindowRectExForDpi(&frame96, static_cast<DWORD>(style), FALSE, 0, 96);
  RECT client;
  ::GetClientRect(Main(), &client);
  EXPECT_NEAR(client.right, At(617 - (frame96.right - frame96.left), dpi), Slack(dpi));
  EXPECT_NEAR(client.bottom, At(494 - (frame96.bottom - frame96.top), dpi), Slack(dpi));
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 1);
  EXPECT_NEAR(outer.top - work.top, work.bottom - outer.bottom, 1);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_FALSE(::IsWindowVisible(Main())) << "shown only after the created event";
}

TEST_F(MainWindowTest, ControlsHaveTheirPlacesTextsFontsAndStackingOrder) {
  std::vector<int> stacked;
  for (HWND child = ::GetWindow(Main(), GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    stacked.push_back(::GetDlgCtrlID(child));
  }
  std::vector<int> expectedOrder;
  for (const Placed& row : kTable) {
    expectedOrder.push_back(row.id);
    if (row.text != nullptr) {
      EXPECT_EQ(WideText(Child(row.id)), row.text) << row.id;
    }
  }
  EXPECT_EQ(stacked, expectedOrder);
  ExpectLaidOutFor(window->Dpi());
}

// What the user reads on the button, the check box and the labels is not cut: each
// text, in its control's own font, fits inside the control's client area.
TEST_F(MainWindowTest, TheTextsOfButtonCheckBoxAndLabelsFitTheirBoxes) {
  const UINT dpi = window->Dpi();
  struct Row {
    int id;
    int reserved;  // client pixels the control keeps for itself beside the text
  };
  const Row rows[] = {
      {kId按钮1, 2 * ::GetSystemMetricsForDpi(SM_CXEDGE, static_cast<int>(dpi))},
      {kId选择框1, ::GetSystemMetricsForDpi(SM_CXMENUCHECK, static_cast<int>(dpi))},
      {kId标签1, 0},
      {kId度盘链接, 0},
  };
  HDC dc = ::GetDC(Main());
  for (const Row& row : rows) {
    SCOPED_TRACE("control " + std::to_string(row.id) + " at " + std::to_string(dpi) + " DPI");
    HWND control = Child(row.id);
    const std::wstring text = WideText(control);
    ASSERT_FALSE(text.empty());
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    EXPECT_TRUE(::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent));
    ::SelectObject(dc, old);
    RECT client;
    ::GetClientRect(control, &client);
    EXPECT_LE(extent.cx, client.right - row.reserved) << Utf8Of(text);
    EXPECT_LE(extent.cy, client.bottom) << Utf8Of(text);
  }
  ::ReleaseDC(Main(), dc);
}

// Moved to a monitor of another DPI, the window takes the size the system suggests
// and lays the table out anew; back on the first, it is as it was.
TEST_F(MainWindowTest, ADpiChangeLaysTheTableOutAgain) {
  const UINT first = window->Dpi();
  // Up from 96, down from more: the suggested window must fit on the screen.
  const UINT other = first > 96 ? 96 : 144;
  RECT before;
  ::GetWindowRect(Main(), &before);
  for (UINT dpi : {other, first}) {
    const int scale = static_cast<int>(dpi);
    const int from = static_cast<int>(first);
    RECT suggested{before.left, before.top,
                   before.left + ::MulDiv(before.right - before.left, scale, from),
                   before.top + ::MulDiv(before.bottom - before.top, scale, from)};
    ::SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window->Dpi(), dpi);
    RECT now;
    ::GetWindowRect(Main(), &now);
    EXPECT_TRUE(::EqualRect(&now, &suggested)) << dpi;
    ExpectLaidOutFor(dpi);
  }
}

TEST_F(MainWindowTest, BoxesHaveTheirSettings) {
  const LONG_PTR scrollBars = WS_VSCROLL | WS_HSCROLL;
  // The log box: read-only, multi-line, wrapping, a vertical scroll bar to read back.
  EXPECT_EQ(Style(kId编辑框3) & (ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL),
            ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL);
  EXPECT_EQ(Style(kId编辑框3) & (ES_AUTOHSCROLL | WS_DISABLED | WS_HSCROLL), 0);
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

// Read-only, the log box would paint itself grey like a label; the window keeps it
// white. Typing into it changes nothing.
TEST_F(MainWindowTest, TheLogBoxTakesNoTypingAndStaysWhite) {
  HWND log = Child(kId编辑框3);
  const std::wstring before = WideText(log);
  ::SendMessageW(log, WM_CHAR, L'x', 1);
  ::SendMessageW(log, WM_KEYDOWN, VK_BACK, 1);
  ::SendMessageW(log, WM_CHAR, L'\b', 1);
  EXPECT_EQ(WideText(log), before);

  RECT client;
  ::GetClientRect(log, &client);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(dc, &client, red);
  ::SendMessageW(log, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  // A corner far from any text: the box's background.
  const COLORREF background = ::GetPixel(dc, client.right - 2, client.bottom - 2);
  ::SelectObject(dc, old);
  ::DeleteObject(red);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  EXPECT_EQ(background, ::GetSysColor(COLOR_WINDOW));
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
// the box where it stood among the controls. Only then does the window listen to the
// clipboard.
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
  EXPECT_FALSE(desktop->ListensToClipboard()) << "listening before the box is complete";

  window->HostBrowserSoon();
  Pump();
  EXPECT_TRUE(desktop->ListensToClipboard()) << "not listening once the box is hosted";
  desktop->StopClipboardListener();

  // Whether the system has the control at all, a box made and hosted at once shows.
  TestWindow other;
  RECT bounds{0, 0, 100, 100};
  const bool systemHasOne = EmbeddedBrowserBox(other.Handle(), 1, bounds)->HasBrowser();
  EXPECT_EQ(desktop->Browser()->HasBrowser(), systemHasOne);
  EXPECT_EQ(desktop->Browser()->Window(), box);
  EXPECT_EQ(stacking(), before);
}

}  // namespace
}  // namespace qv::wintest
