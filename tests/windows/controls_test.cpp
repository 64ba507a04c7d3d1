// The control wrappers on real controls: what reaches their callbacks, and what a
// paste puts into a single-line box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/clipboard_win.h"
#include "platform/win32/controls_win.h"
#include "test_window.h"

namespace qv::wintest {
namespace {

constexpr int kControlId = 601;

TEST(JoinLines, EveryLineBreakBecomesOneSpace) {
  struct Row {
    std::wstring_view text;
    std::wstring_view joined;
  };
  const Row rows[] = {
      {L"", L""},
      {L"one line", L"one line"},
      {L"a\r\nb", L"a b"},
      {L"a\nb\rc", L"a b c"},
      {L"a\n\rb", L"a  b"},  // LF then CR: two breaks
      {L"a\r\n\r\nb", L"a  b"},
      {L"\r\nends\r\n", L" ends "},
      {L"链接: x \r\n提取码: ab12", L"链接: x  提取码: ab12"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(win::JoinLines(row.text), row.joined);
  }
}

bool PutOnClipboard(const std::wstring& text) {
  if (!win::OpenClipboardRetrying(nullptr)) return false;
  ::EmptyClipboard();
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* data = static_cast<wchar_t*>(::GlobalLock(memory));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, data);
  ::GlobalUnlock(memory);
  const bool put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  ::CloseClipboard();
  return put;
}

std::wstring ClipboardText() {
  if (!win::OpenClipboardRetrying(nullptr)) return L"(not open)";
  std::wstring text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(::GlobalLock(data));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

TEST(EditBox, APasteIntoASingleLineBoxArrivesWholeAndRaisesTheHandlerOnce) {
  TestWindow window;
  win::EditBox box(window.AddChild(L"EDIT", ES_AUTOHSCROLL, kControlId));
  std::vector<std::wstring> seen;
  box.onTextChanged = [&] { seen.push_back(box.Read()); };

  const std::wstring copied = L"链接: https://pan.baidu.com/s/1Ab \r\n提取码: wx12\r\n--来自分享";
  ASSERT_TRUE(PutOnClipboard(copied));
  box.Write(L"before|after");
  seen.clear();
  ::SendMessageW(box.Handle(), EM_SETSEL, 6, 7);  // the paste replaces the selection
  ::SendMessageW(box.Handle(), WM_PASTE, 0, 0);
  const std::wstring expected =
      L"before链接: https://pan.baidu.com/s/1Ab  提取码: wx12 --来自分享after";
  EXPECT_EQ(box.Read(), expected);
  EXPECT_EQ(seen, std::vector<std::wstring>{expected});
  EXPECT_EQ(ClipboardText(), copied) << "the paste only reads the clipboard";
  // It can be undone, as a paste can.
  ::SendMessageW(box.Handle(), EM_UNDO, 0, 0);
  EXPECT_EQ(box.Read(), L"before|after");
}

TEST(EditBox, AMultiLineBoxPastesItsLinesAsTheyAre) {
  TestWindow window;
  win::EditBox box(window.AddChild(L"EDIT", ES_MULTILINE, kControlId));
  ASSERT_TRUE(PutOnClipboard(L"a\r\nb"));
  ::SendMessageW(box.Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(box.Read(), L"a\r\nb");
}

TEST(EditBox, TheUsersEditsAndTheProgramsWritesEachRaiseTheHandlerOnce) {
  TestWindow window;
  win::EditBox box(window.AddChild(L"EDIT", ES_AUTOHSCROLL, kControlId));
  int changes = 0;
  box.onTextChanged = [&] { ++changes; };
  struct Row {
    const char* what;
    std::function<void()> act;
  };
  const Row rows[] = {
      {"written", [&] { box.Write(L"x"); }},
      {"written unchanged", [&] { box.Write(L"x"); }},
      {"typed", [&] { ::SendMessageW(box.Handle(), WM_CHAR, L'y', 1); }},
      {"set from outside", [&] { ::SendMessageW(box.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"z")); }},
  };
  for (const Row& row : rows) {
    changes = 0;
    row.act();
    Pump();
    EXPECT_EQ(changes, 1) << row.what;
  }
}

TEST(PushButton, EnterAndSpaceAndAClickEachClickOnce) {
  TestWindow window;
  win::PushButton button(window.AddChild(L"BUTTON", BS_PUSHBUTTON, kControlId));
  int clicks = 0;
  button.onClick = [&] { ++clicks; };
  struct Row {
    const char* what;
    UINT down, up;
    WPARAM key;
    int clicks;
  };
  const Row rows[] = {
      {"Enter", WM_KEYDOWN, WM_KEYUP, VK_RETURN, 1},
      {"Space", WM_KEYDOWN, WM_KEYUP, VK_SPACE, 1},
      {"another key", WM_KEYDOWN, WM_KEYUP, 'A', 0},
  };
  for (const Row& row : rows) {
    clicks = 0;
    ::SendMessageW(button.Handle(), row.down, row.key, 1);
    ::SendMessageW(button.Handle(), row.up, row.key, 0xC0000001);
    Pump();
    EXPECT_EQ(clicks, row.clicks) << row.what;
  }
  // Held down, Enter repeats its key-down: still one click.
  clicks = 0;
  ::SendMessageW(button.Handle(), WM_KEYDOWN, VK_RETURN, 1);
  ::SendMessageW(button.Handle(), WM_KEYDOWN, VK_RETURN, 0x40000001);
  EXPECT_EQ(clicks, 1);
  ::SendMessageW(button.Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(clicks, 2) << "a click";
}

TEST(ControlWindow, TabGoesToTheOwnerWithShiftAsItIsHeld) {
  TestWindow window;
  win::CheckBox box(window.AddChild(L"BUTTON", BS_AUTOCHECKBOX, kControlId));
  std::vector<bool> tabs;
  box.onTab = [&](bool backwards) { tabs.push_back(backwards); };
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  for (bool shift : {false, true}) {
    BYTE state[256];
    std::copy(std::begin(keys), std::end(keys), state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(state);
    ::SendMessageW(box.Handle(), WM_KEYDOWN, VK_TAB, 1);
    ::SendMessageW(box.Handle(), WM_CHAR, L'\t', 1);
  }
  ::SetKeyboardState(keys);
  EXPECT_EQ(tabs, (std::vector<bool>{false, true}));
  EXPECT_TRUE(box.Checked() == false) << "Tab is no toggle";
}

}  // namespace
}  // namespace qv::wintest
