// Content writes, appends and the window properties, on real edit controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/controls_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/timers_win.h"
#include "platform/win32/wide_text_win.h"
#include "test_window.h"
#include "ui/window_ids.h"

#include <commctrl.h>

namespace qv::wintest {
namespace {

constexpr int kBoxId = 501;

std::wstring WideText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A single-line box like the link box, with a changed handler that records the text
// it finds in the box.
class ContentWriteTest : public ::testing::Test {
 protected:
  ContentWriteTest() {
    desktop.Attach(Control::主窗口, window.Handle());
    desktop.AttachEditBox(Control::编辑框1, wrapper);
    wrapper.onTextChanged = [this] { seen.push_back(GetContent(desktop, Control::编辑框1)); };
  }

  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  TestWindow window;
  HWND box = window.AddChild(L"EDIT", ES_AUTOHSCROLL, kBoxId);
  win::EditBox wrapper{box};
  std::vector<Text> seen;
};

TEST_F(ContentWriteTest, RaisesTheHandlerOnceWithTheNewTextInPlace) {
  struct Row {
    const wchar_t* before;
    Text written;
    const wchar_t* shown;
  };
  const Row rows[] = {
      {L"", "https://pan.baidu.com/s/1abc", L"https://pan.baidu.com/s/1abc"},
      // An unchanged text still raises the handler, once.
      {L"same", "same", L"same"},
      {L"中文", "中文", L"中文"},
      {L"old", "", L""},
      {L"", "链接：https://pan.baidu.com/s/1x 提取码：ab12",
       L"链接：https://pan.baidu.com/s/1x 提取码：ab12"},
  };
  for (const Row& row : rows) {
    ::SetWindowTextW(box, row.before);
    seen.clear();
    SetContent(desktop, Control::编辑框1, row.written);
    Pump();
    EXPECT_EQ(seen, std::vector<Text>{row.written}) << row.written;
    EXPECT_EQ(WideText(box), row.shown) << row.written;
  }
}

TEST_F(ContentWriteTest, AWriteFromInsideTheHandlerRaisesItAgainOnce) {
  // The recognizer empties the link box from inside the link box's handler.
  wrapper.onTextChanged = [this] {
    Text now = GetContent(desktop, Control::编辑框1);
    seen.push_back(now);
    if (!now.empty()) SetContent(desktop, Control::编辑框1, "");
  };
  SetContent(desktop, Control::编辑框1, "not a link");
  Pump();
  EXPECT_EQ(seen, (std::vector<Text>{"not a link", ""}));
  EXPECT_EQ(WideText(box), L"");
}

TEST_F(ContentWriteTest, UserEditsRaiseTheHandler) {
  // Another process's WM_SETTEXT, as a paste or a driver puts text in.
  ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"粘贴的链接"));
  EXPECT_EQ(seen, std::vector<Text>{"粘贴的链接"});
  seen.clear();
  ::SendMessageW(box, EM_SETSEL, 0, -1);
  ::SendMessageW(box, WM_CHAR, L'x', 1);  // typed over the selection
  EXPECT_EQ(seen, std::vector<Text>{"x"});
}

TEST_F(ContentWriteTest, PropertiesReachTheWindowAndTheCheckBox) {
  HWND check = window.AddChild(L"BUTTON", BS_AUTOCHECKBOX, kBoxId + 1);
  desktop.Attach(Control::选择框1, check);
  for (bool state : {true, false, true}) {
    desktop.SetProperty(Control::选择框1, Property::Checked, state);
    EXPECT_EQ(::SendMessageW(check, BM_GETCHECK, 0, 0), state ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(GetFlag(desktop, Control::选择框1, Property::Checked), state);

    desktop.SetProperty(Control::主窗口, Property::Visible, state);
    EXPECT_EQ(::IsWindowVisible(window.Handle()) != FALSE, state);
    EXPECT_EQ(GetFlag(desktop, Control::主窗口, Property::Visible), state);
  }
}

// A multi-line box like the log box.
class AppendTest : public ::testing::Test {
 protected:
  AppendTest() {
    box = window.AddChild(L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL, kBoxId);
    desktop.Attach(Control::编辑框3, box);
  }

  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  TestWindow window;
  HWND box = nullptr;
};

TEST_F(AppendTest, LandsAtTheEndWhateverTheSelection) {
  struct Row {
    int selectionStart;
    int selectionEnd;
  };
  // Caret at the start, a selection in the middle, everything selected, and the
  // "no selection" value -1.
  const Row rows[] = {{0, 0}, {3, 7}, {0, -1}, {-1, 0}};
  for (const Row& row : rows) {
    ::SetWindowTextW(box, L"\r\n[9时5分3秒]->已获取：");
    ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(row.selectionStart), row.selectionEnd);
    desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分4秒]->第二行");
    EXPECT_EQ(WideText(box), L"\r\n[9时5分3秒]->已获取：\r\n[9时5分4秒]->第二行")
        << row.selectionStart << ".." << row.selectionEnd;
    DWORD start = 0, end = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, WideText(box).size());
    EXPECT_EQ(end, WideText(box).size());
  }
}

// Wine lays a wrapped paragraph out in time that grows with the square of its length.
TEST_F(AppendTest, AParagraphTooLongToWrapLandsWholeInABoxThatDoesNotWrap) {
  ::SendMessageW(box, EM_SETLIMITTEXT, 0, 0);  // no limit, as the log box has
  ::SetWindowTextW(box, L"\r\n[9时5分3秒]->短的");
  // Long entries of many paragraphs, or long logs, keep the box as it is.
  Text lines;
  for (int i = 0; i < 100; ++i) lines += "\r\n" + Text(200, 'a');
  desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分4秒]->" + lines);
  ASSERT_EQ(desktop.Window(Control::编辑框3), box);

  const Text paragraph(100000, 'x');
  desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分5秒]->" + paragraph);
  desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分6秒]->after");
  HWND now = desktop.Window(Control::编辑框3);
  EXPECT_FALSE(::IsWindow(box)) << "the wrapping box is gone";
  ASSERT_TRUE(::IsWindow(now));
  EXPECT_EQ(::GetDlgCtrlID(now), kBoxId);
  EXPECT_EQ(::GetParent(now), window.Handle());
  EXPECT_EQ(::GetWindowLongPtrW(now, GWL_STYLE) & (ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL),
            ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
  const std::wstring text = WideText(now);
  EXPECT_TRUE(text == win::ToUtf16("\r\n[9时5分3秒]->短的\r\n[9时5分4秒]->" + lines +
                                   "\r\n[9时5分5秒]->" + paragraph + "\r\n[9时5分6秒]->after"))
      << text.size() << " characters";
  DWORD start = 0, end = 0;
  ::SendMessageW(now, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(end, text.size());
}

// The log box with its scroll bar: a new line brings the end into view only when it
// was in view; a user who scrolled up to read keeps their place.
class ScrolledAppendTest : public ::testing::Test {
 protected:
  ScrolledAppendTest() {
    box = window.AddChild(L"EDIT", WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                          kBoxId);
    desktop.Attach(Control::编辑框3, box);
    for (int i = 1; i <= 40; ++i) Append(i);
  }
  void Append(int i) {
    desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分" + std::to_string(i) + "秒]->第" +
                                                std::to_string(i) + "行");
  }
  [[nodiscard]] int FirstVisible() const {
    return static_cast<int>(::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  }
  [[nodiscard]] int Lines() const {
    return static_cast<int>(::SendMessageW(box, EM_GETLINECOUNT, 0, 0));
  }
  // Whether the last line is within the box: its top above the box's bottom.
  [[nodiscard]] bool LastLineVisible() const {
    const LRESULT lastStart = ::SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(Lines() - 1), 0);
    const LRESULT at = ::SendMessageW(box, EM_POSFROMCHAR, static_cast<WPARAM>(lastStart), 0);
    RECT format;
    ::SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int top = static_cast<short>(HIWORD(at));
    return at != -1 && top >= format.top && top < format.bottom;
  }

  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  TestWindow window;
  HWND box = nullptr;
};

TEST_F(ScrolledAppendTest, FollowsTheLogWhileItsEndIsInView) {
  ASSERT_GT(Lines(), 10);
  EXPECT_TRUE(LastLineVisible()) << "each line so far brought the end into view";
  const int before = FirstVisible();
  EXPECT_GT(before, 0);
  Append(41);
  EXPECT_TRUE(LastLineVisible());
  EXPECT_GT(FirstVisible(), before);
}

TEST_F(ScrolledAppendTest, AUserWhoScrolledUpKeepsTheirPlace) {
  struct Row {
    const char* where;
    WPARAM request;  // WM_VSCROLL
    int extraLines;  // then EM_LINESCROLL
  };
  const Row rows[] = {
      {"at the top", SB_TOP, 0},
      {"a few lines down", SB_TOP, 5},
      {"one line above the end", SB_BOTTOM, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    ::SendMessageW(box, WM_VSCROLL, row.request, 0);
    if (row.extraLines != 0) ::SendMessageW(box, EM_LINESCROLL, 0, row.extraLines);
    const int first = FirstVisible();
    ASSERT_FALSE(LastLineVisible());
    Append(50);
    EXPECT_EQ(FirstVisible(), first);
    EXPECT_FALSE(LastLineVisible());
    const std::wstring text = WideText(box);
    EXPECT_TRUE(text.ends_with(L"->第50行")) << "the line is still added";
  }
  // Back at the end, the box follows again.
  ::SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
  Append(51);
  EXPECT_TRUE(LastLineVisible());
}

TEST_F(AppendTest, CannotBeUndone) {
  ::SetWindowTextW(box, L"first");
  ::SendMessageW(box, EM_SETSEL, 5, 5);
  ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" typed"));
  desktop.AppendEditText(Control::编辑框3, "\r\n[]->entry");
  ::SendMessageW(box, EM_UNDO, 0, 0);
  std::wstring text = WideText(box);
  EXPECT_TRUE(text.ends_with(L"\r\n[]->entry")) << win::FromUtf16(text);
}

// Counts the replacements the box is sent.
LRESULT CALLBACK CountReplaces(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR count) {
  if (message == EM_REPLACESEL) ++*reinterpret_cast<int*>(count);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

class RefusingTimers final : public Timers {
 public:
  TimerId Start(std::uint32_t, std::function<void()>) override { return 0; }
  void Cancel(TimerId) override {}
};

// Batched, as the program runs its log: the lines of one turn of the loop reach the
// box in one write once the turn is over, in order; a read of the box through the
// desktop writes them first.
TEST_F(AppendTest, BatchedLinesLandTogetherWhenTheTurnEndsOrTheBoxIsRead) {
  win::WindowTimers timers(L"QuorvexAppendTimers");
  desktop.BatchWrites(timers);
  int replaces = 0;
  ASSERT_TRUE(::SetWindowSubclass(box, &CountReplaces, 1, reinterpret_cast<DWORD_PTR>(&replaces)));
  ::SetWindowTextW(box, L"开始");

  desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分4秒]->第一行");
  desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分4秒]->第二行");
  EXPECT_EQ(WideText(box), L"开始") << "written before the turn was over";
  Pump();
  EXPECT_EQ(WideText(box), L"开始\r\n[9时5分4秒]->第一行\r\n[9时5分4秒]->第二行");
  EXPECT_EQ(replaces, 1);

  desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分5秒]->第三行");
  EXPECT_EQ(GetContent(desktop, Control::编辑框3),
            "开始\r\n[9时5分4秒]->第一行\r\n[9时5分4秒]->第二行\r\n[9时5分5秒]->第三行");
  Pump();
  EXPECT_EQ(replaces, 2) << "the turn's end found nothing left to write";
  ::RemoveWindowSubclass(box, &CountReplaces, 1);
}

TEST_F(AppendTest, WithoutATimerBatchedLinesAreWrittenAtOnce) {
  RefusingTimers timers;
  desktop.BatchWrites(timers);
  ::SetWindowTextW(box, L"开始");
  desktop.AppendEditText(Control::编辑框3, "\r\n[9时5分4秒]->第一行");
  EXPECT_EQ(WideText(box), L"开始\r\n[9时5分4秒]->第一行");
}

}  // namespace
}  // namespace qv::wintest
