// The link box as a user types into it key by key, presses Enter, pastes and clicks.
// Keys go through the system's input queue (SendInput): they are all queued before
// the program takes the first, and its timers fire only once its queue is empty.
#include <algorithm>

#include "e2e_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

// Each character as the keyboard would give it, then the virtual keys, in one batch.
void TypeKeys(std::string_view utf8, std::initializer_list<WORD> thenKeys = {}) {
  std::vector<INPUT> inputs;
  for (wchar_t c : Wide(utf8)) {
    for (DWORD flags : {DWORD{KEYEVENTF_UNICODE}, DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    }
  }
  for (WORD key : thenKeys) {
    for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

class Typing : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(resolver.Available());
    // Keys go to the focused control of the foreground window.
    ASSERT_TRUE(WaitUntil(
        [&] {
          GUITHREADINFO info{};
          info.cbSize = sizeof info;
          return GetGUIThreadInfo(GetWindowThreadProcessId(program.Window(), nullptr), &info) &&
                 info.hwndFocus == program.Control(kId编辑框1);
        },
        5_s))
        << "the link box has no focus";
  }
  [[nodiscard]] std::pair<DWORD, DWORD> Selection() const {
    DWORD from = 0, to = 0;
    SendMessageW(program.Control(kId编辑框1), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    return {from, to};
  }

  ResolverLog resolver;
};

TEST_F(Typing, ALinkTypedKeyByKeyIsAskedForOnceWithoutAMessageBox) {
  const std::string link = ShortLink("1Typed-by-hand") + Utf8(u8" 提取码:ty12");
  TypeKeys(link);
  const std::string taken =
      texts::kTaken + ShortLink("1Typed-by-hand") + Utf8(u8"提取码:ty12");
  ASSERT_TRUE(program.WaitForLogMessage(taken, 20_s)) << "typing never rested";
  ASSERT_TRUE(resolver.WaitForRequests(1, 10_s));
  EXPECT_EQ(resolver.Requests().front().share, "1Typed-by-hand");
  EXPECT_EQ(resolver.Requests().front().pwd, "ty12");
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s));
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{taken, texts::kRunStarted, texts::kRunSucceeded}))
      << "a line for a key on the way";
  EXPECT_TRUE(program.MessageBoxes().empty());
  EXPECT_EQ(resolver.Requests().size(), 1u);
  EXPECT_EQ(program.ControlText(kId编辑框1), link);
}

TEST_F(Typing, AHalfLinkAtRestIsOnlyLoggedAndEnterBringsItsBox) {
  const std::string half = ShortLink("1ab");
  TypeKeys(half);
  ASSERT_TRUE(program.WaitForLogMessage(texts::kL2, 20_s));
  EXPECT_EQ(program.LogMessages(), (std::vector<std::string>{texts::kTaken + half, texts::kL2}));
  // The window took the rest's handling and what came after it: no box was opened.
  ASSERT_EQ(program.Settle(), "");
  EXPECT_TRUE(program.MessageBoxes().empty());

  TypeKeys("", {VK_RETURN});
  const auto box = program.WaitForMessageBox(10_s);
  ASSERT_TRUE(box) << "Enter brought no box";
  EXPECT_EQ(box->text, texts::kM3);
  ASSERT_TRUE(program.DismissMessageBox(*box));
  EXPECT_TRUE(program.WaitForLog(
      [&](const std::vector<std::string>& log) {
        return std::count(log.begin(), log.end(), texts::kL2) == 2;
      },
      10_s));
  EXPECT_EQ(resolver.Requests().size(), 0u);
  EXPECT_EQ(program.ControlText(kId编辑框1), half);
}

TEST_F(Typing, EnterWhileTypingTakesTheTextAtOnceWithItsBox) {
  const std::string half = ShortLink("1cd");
  TypeKeys(half, {VK_RETURN});
  const auto box = program.WaitForMessageBox(10_s);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, texts::kM3);
  EXPECT_EQ(program.LogMessages(), std::vector<std::string>{texts::kTaken + half})
      << "taken before Enter";
  ASSERT_TRUE(program.DismissMessageBox(*box));
  EXPECT_TRUE(program.WaitForLogMessage(texts::kL2, 10_s));
}

// A click selects the box's text, so that a paste replaces it whole; it writes
// nothing. A second click places the caret.
TEST_F(Typing, AClickSelectsThePasteReplacesAndASecondClickPlacesTheCaret) {
  const HWND box = program.Control(kId编辑框1);
  const std::string old = "old words";
  auto setting = program.SetLinkText(old);
  ASSERT_TRUE(setting.Wait(10_s));
  const auto logged = program.LogMessages();

  const LPARAM at = MAKELPARAM(20, 8);
  PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(box, WM_LBUTTONUP, 0, at);
  ASSERT_EQ(program.Settle(), "");
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, static_cast<DWORD>(Wide(old).size())}));
  EXPECT_EQ(program.ControlText(kId编辑框1), old);
  EXPECT_EQ(program.LogMessages(), logged) << "the click wrote to the log";

  // Unticked, the copy itself is not taken: only the paste is.
  SendMessageW(program.Control(kId选择框1), BM_CLICK, 0, 0);
  ASSERT_FALSE(program.Checked(kId选择框1));
  const std::string link = ShortLink("1Pasted-over") + "#po12";
  ASSERT_TRUE(SetClipboardText(link));
  AsyncSend paste(box, WM_PASTE, 0, 0);
  ASSERT_TRUE(program.WaitForLogMessage(texts::kTaken + link, 10_s)) << "the paste was not taken";
  ASSERT_TRUE(resolver.WaitForRequests(1, 10_s)) << "the paste asked for nothing";
  EXPECT_EQ(resolver.Requests().front().share, "1Pasted-over");
  ASSERT_TRUE(paste.Wait(20_s));
  EXPECT_EQ(program.ControlText(kId编辑框1), link) << "the paste did not replace the text";

  PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(box, WM_LBUTTONUP, 0, at);
  ASSERT_EQ(program.Settle(), "");
  const auto [from, to] = Selection();
  EXPECT_EQ(from, to) << "the second click selected again";
}

}  // namespace
}  // namespace qv::e2e
