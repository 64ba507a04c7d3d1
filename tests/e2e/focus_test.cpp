// A run started by a copy shows the window but leaves the keyboard with the program
// the user is typing in; a left click on the tray icon brings the window to the front.
#include "e2e_support.h"
#include "user_window.h"

namespace qv::e2e {
namespace {

TEST(NoStolenKeystrokes, ACopiedLinkShowsTheWindowAndTheUsersTypingGoesOn) {
  for (const WindowState& state : {kHiddenInTray, kShownBehind}) {
    SCOPED_TRACE(state.name);
    Program program;
    ASSERT_EQ(StartIn(program, state), "");
    UserWindow user;
    ASSERT_TRUE(user.TakeKeyboard(10_s)) << "the driver's window did not get the keyboard";
    ASSERT_TRUE(UserWindow::Type("ab1"));
    ASSERT_TRUE(WaitUntil([&] { return user.Text() == "ab1"; }, 10_s)) << user.Text();

    const std::string link = ShortLink("1Keys-stay") + Utf8(u8" 提取码: ks12");
    ASSERT_TRUE(SetClipboardText(link));
    ASSERT_TRUE(program.WaitVisible(true, 15_s)) << "the run did not show the window";
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
    EXPECT_TRUE(user.HasKeyboard()) << "foreground: " << GetForegroundWindow()
                                    << ", program: " << program.Window();
    EXPECT_NE(GetForegroundWindow(), program.Window());

    // Typed after the copy, while the window is up: the words reach the editor.
    ASSERT_TRUE(UserWindow::Type("cd2"));
    EXPECT_TRUE(WaitUntil([&] { return user.Text() == "ab1cd2"; }, 10_s)) << user.Text();
    EXPECT_EQ(program.ControlText(kId编辑框1), "") << "keys went into the link box";
    EndFromTray(program);
  }
}

TEST(TrayLeftClick, BringsTheWindowToTheFront) {
  Program program;
  ASSERT_EQ(program.Start(), "");
  UserWindow user;
  for (const WindowState& state : {kShownBehind, kHiddenInTray, kMinimised}) {
    SCOPED_TRACE(state.name);
    ASSERT_TRUE(PutWindowInto(program, state));
    ASSERT_TRUE(user.TakeKeyboard(10_s));

    program.PostTrayMouse(WM_LBUTTONUP);
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == program.Window(); }, 10_s))
        << "foreground: " << GetForegroundWindow() << ", program: " << program.Window();
    EXPECT_TRUE(program.WaitVisible(true, 10_s));
    EXPECT_FALSE(IsIconic(program.Window()));
  }
  EndFromTray(program);
}

}  // namespace
}  // namespace qv::e2e
