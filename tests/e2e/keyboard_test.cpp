// The window worked from the keyboard: where the focus is, where Tab takes it, what
// Space, Enter and Esc do, and what a paste puts into the link box. Keys go through
// the system's input queue (SendInput), as a user's do.
#include <initializer_list>

#include "e2e_support.h"
#include "opened_pages.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

// Presses the keys together (modifiers first) and lets them go in reverse order.
void Press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

class Keyboard : public ProgramTest {
 protected:
  [[nodiscard]] HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(program.Window(), nullptr), &info)) {
      return nullptr;
    }
    return info.hwndFocus;
  }
  // The control of the program that has the keyboard focus, waited for.
  bool WaitForFocus(int id, Millis timeout = 5_s) const {
    return WaitUntil([&] { return Focus() == program.Control(id); }, timeout);
  }
  [[nodiscard]] int FocusId() const { return Focus() != nullptr ? GetDlgCtrlID(Focus()) : 0; }
};

TEST_F(Keyboard, TheLinkBoxHasTheFocusAtStartAndEachTimeTheWindowComesBack) {
  ASSERT_TRUE(WaitForFocus(kId编辑框1)) << "focus at start: " << FocusId();

  struct Way {
    const char* what;
    std::function<void()> away;
    std::function<void()> back;
  };
  const Way ways[] = {
      {"hidden with Esc, shown from the tray", [] { Press({VK_ESCAPE}); },
       [&] { program.PostTrayMouse(WM_LBUTTONUP); }},
      {"minimised and restored",
       [&] { PostMessageW(program.Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0); },
       [&] { PostMessageW(program.Window(), WM_SYSCOMMAND, SC_RESTORE, 0); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // Somewhere else first: the window remembers nothing of it.
    Press({VK_TAB});
    ASSERT_TRUE(WaitForFocus(kId选择框1)) << FocusId();
    way.away();
    ASSERT_TRUE(WaitUntil([&] { return !program.Visible() || IsIconic(program.Window()); }, 10_s));
    way.back();
    ASSERT_TRUE(WaitUntil([&] { return program.Visible() && !IsIconic(program.Window()); }, 10_s));
    EXPECT_TRUE(WaitForFocus(kId编辑框1)) << "focus: " << FocusId();
  }
}

TEST_F(Keyboard, TabAndShiftTabGoRoundLinkBoxCheckBoxAndButton) {
  ASSERT_TRUE(WaitForFocus(kId编辑框1));
  struct Step {
    bool shift;
    int focus;
  };
  const Step steps[] = {
      {false, kId选择框1}, {false, kId按钮1}, {false, kId编辑框1},  // forwards, round
      {true, kId按钮1},    {true, kId选择框1}, {true, kId编辑框1},  // and backwards
  };
  for (const Step& step : steps) {
    if (step.shift) {
      Press({VK_SHIFT, VK_TAB});
    } else {
      Press({VK_TAB});
    }
    EXPECT_TRUE(WaitForFocus(step.focus)) << (step.shift ? "Shift+Tab" : "Tab") << " to "
                                          << step.focus << ", focus: " << FocusId();
  }
  EXPECT_EQ(program.ControlText(kId编辑框1), "") << "Tab typed nothing";
}

TEST_F(Keyboard, SpaceTicksTheCheckBoxAndEnterOrSpaceOnTheButtonOpensThePage) {
  OpenedPages pages;
  ASSERT_TRUE(pages.Ready()) << "cannot point the https protocol at the recorder";
  ASSERT_TRUE(WaitForFocus(kId编辑框1));
  Press({VK_TAB});
  ASSERT_TRUE(WaitForFocus(kId选择框1));
  for (bool ticked : {false, true}) {
    Press({VK_SPACE});
    EXPECT_TRUE(WaitUntil([&] { return program.Checked(kId选择框1) == ticked; }, 5_s)) << ticked;
  }

  Press({VK_TAB});
  ASSERT_TRUE(WaitForFocus(kId按钮1));
  const std::string log = program.LogText();
  struct Row {
    WORD key;
    const char* name;
  };
  const Row rows[] = {{VK_RETURN, "Enter"}, {VK_SPACE, "Space"}};
  std::size_t opened = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Press({row.key});
    ++opened;
    ASSERT_TRUE(WaitUntil([&] { return pages.Opened().size() >= opened; }, 15_s))
        << "no page opened";
    EXPECT_EQ(pages.Opened().back(), QV_DOWNLOAD_PAGE_URL);
  }
  // Once per press, and nothing else changes.
  EXPECT_EQ(pages.Opened().size(), std::size(rows));
  EXPECT_EQ(program.LogText(), log);
  EXPECT_TRUE(program.Visible());

  // Esc still hides the window, from the button as from anywhere.
  Press({VK_ESCAPE});
  EXPECT_TRUE(program.WaitVisible(false, 10_s));
}

TEST_F(Keyboard, TheLogBoxTakesNoTyping) {
  const HWND logBox = program.Control(kId编辑框3);
  ASSERT_TRUE(WaitForFocus(kId编辑框1));
  // A click into the log box, as a user makes to read or copy from it.
  PostMessageW(logBox, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(logBox, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(WaitForFocus(kId编辑框3)) << FocusId();
  const std::string before = program.LogText();
  for (WORD key : {WORD{'X'}, WORD{VK_RETURN}, WORD{VK_BACK}, WORD{VK_DELETE}}) Press({key});
  Press({VK_CONTROL, 'V'});
  // Keys are handled in order, and a sent message overtakes them: the window's
  // hiding on Esc is what shows that every key before it was handled.
  Press({VK_ESCAPE});
  ASSERT_TRUE(program.WaitVisible(false, 10_s)) << "Esc did not hide the window";
  EXPECT_EQ(program.LogText(), before);
}

// A share text copied from a chat: the code is on the next line. Pasted whole, its
// line breaks become spaces, and the run gets the code.
TEST_F(Keyboard, AShareTextOfSeveralLinesIsPastedWhole) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  // Unticked, the clipboard monitor leaves the copies to the paste.
  SendMessageW(program.Control(kId选择框1), BM_SETCHECK, BST_UNCHECKED, 0);
  ASSERT_TRUE(WaitForFocus(kId编辑框1));

  struct Row {
    const char* how;
    std::string share;
    std::function<void()> paste;
  };
  const Row rows[] = {
      {"Ctrl+V", "1PasteKey-a1", [] { Press({VK_CONTROL, 'V'}); }},
      // The box's context menu sends WM_PASTE.
      {"context menu", "1PasteMenu-b2",
       [&] { AsyncSend(program.Control(kId编辑框1), WM_PASTE, 0, 0); }},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.how);
    const std::string copied = Utf8(u8"链接: ") + ShortLink(row.share) +
                               Utf8(u8" \r\n提取码: wx12\r\n--来自百度网盘超级会员v5的分享");
    ASSERT_TRUE(SetClipboardText(copied));
    SendMessageW(program.Control(kId编辑框1), EM_SETSEL, 0, -1);
    row.paste();
    ASSERT_TRUE(resolver.WaitForRequests(i + 1, 20_s)) << "no request";
    const ResolverRequest request = resolver.Requests().at(i);
    EXPECT_EQ(request.share, row.share);
    EXPECT_EQ(request.pwd, "wx12") << "the code on the second line was lost";
    EXPECT_EQ(program.ControlText(kId编辑框1),
              Utf8(u8"链接: ") + ShortLink(row.share) +
                  Utf8(u8"  提取码: wx12 --来自百度网盘超级会员v5的分享"));
    EXPECT_EQ(GetClipboardText(), copied) << "the paste only reads the clipboard";
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s, static_cast<int>(i + 1)));
  }
  EXPECT_EQ(resolver.Requests().size(), std::size(rows));
}

}  // namespace
}  // namespace qv::e2e
