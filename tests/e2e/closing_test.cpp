// Closing hides the window in the tray, the tray icon brings it back or ends the
// program, and only a session end that happens stops the clipboard listener.
#include <algorithm>
#include <functional>

#include "e2e_support.h"
#include "resolver_log.h"

#include <shellapi.h>

namespace qv::e2e {
namespace {

using Closing = ProgramTest;

TEST_F(Closing, CloseRequestsHideTheWindowAndATrayLeftClickShowsIt) {
  struct Request {
    const char* name;
    std::function<void(const Program&)> send;
  };
  const Request requests[] = {
      {"WM_CLOSE", [](const Program& p) { PostMessageW(p.Window(), WM_CLOSE, 0, 0); }},
      {"Alt+F4", [](const Program& p) { PostMessageW(p.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      // Esc pressed in the link box, which has no use for the key.
      {"Esc", [](const Program& p) {
         PostMessageW(p.Control(kId编辑框1), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
         PostMessageW(p.Control(kId编辑框1), WM_KEYUP, VK_ESCAPE, 0xC0010001);
       }},
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request.name);
    ASSERT_TRUE(program.Visible());
    request.send(program);
    ASSERT_TRUE(program.WaitVisible(false, 10_s)) << "the window stays shown";
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(program.TrayIconShown());
    // The window hides first, then the icon gets its second tooltip.
    EXPECT_TRUE(WaitUntil([&] { return program.TrayTooltip() == texts::kHiddenTooltip; }, 5_s))
        << program.TrayTooltip().value_or("no icon");

    program.PostTrayMouse(WM_LBUTTONUP);
    ASSERT_TRUE(program.WaitVisible(true, 10_s)) << "a left click did not show the window";
    // The tooltip of a window that has been hidden once stays the second one.
    EXPECT_EQ(program.TrayTooltip(), texts::kHiddenTooltip);
  }
  // A left click on a shown window keeps it shown.
  program.PostTrayMouse(WM_LBUTTONUP);
  ASSERT_TRUE(program.Responds(10_s));
  EXPECT_TRUE(program.Visible());
  EXPECT_EQ(program.LogText(), "") << "closing and showing log nothing";
}

TEST(TrayRightClick, EndsTheProgramWithExitCodeZero) {
  for (const WindowState& state : {kShownBehind, kHiddenInTray}) {
    SCOPED_TRACE(state.name);
    Program program;
    ASSERT_EQ(StartIn(program, state), "");
    ASSERT_TRUE(program.TrayIconShown());
    program.PostTrayMouse(WM_RBUTTONUP);
    const auto exitCode = program.WaitForExit(15_s);
    ASSERT_TRUE(exitCode) << "the program runs on";
    EXPECT_EQ(*exitCode, 0u);
    const auto log = Messages(program.MirroredLog());
    ASSERT_FALSE(log.empty()) << "no log line before the end";
    EXPECT_EQ(log.back(), texts::kEndedByUser);
    // The button's message and the menu request of one click end it once.
    EXPECT_EQ(std::count(log.begin(), log.end(), texts::kEndedByUser), 1);
    EXPECT_TRUE(WaitUntil([&] { return !program.TrayTooltip(); }, 5_s)) << "the icon stays";
  }
}

// Enter or Space on the selected icon arrives as NIN_KEYSELECT; the shell's own icon
// window, clicked, tells the program in the version the program asked for.
TEST(TrayKeyboard, SelectingTheIconShowsTheWindowAndTheShellsRightClickEndsOnce) {
  Program program;
  ASSERT_EQ(program.Start(), "");
  const auto hide = [&] {
    PostMessageW(program.Window(), WM_CLOSE, 0, 0);
    return program.WaitVisible(false, 10_s);
  };
  ASSERT_TRUE(hide());
  program.PostTrayEvent(NIN_KEYSELECT);
  EXPECT_TRUE(program.WaitVisible(true, 10_s)) << "Enter on the icon did not show the window";
  EXPECT_TRUE(program.Running());

  ASSERT_TRUE(hide());
  ASSERT_TRUE(program.ClickTrayIcon(WM_LBUTTONUP));
  EXPECT_TRUE(program.WaitVisible(true, 10_s)) << "a click on the shell's icon";

  ASSERT_TRUE(program.ClickTrayIcon(WM_RBUTTONUP));
  const auto exitCode = program.WaitForExit(15_s);
  ASSERT_TRUE(exitCode) << "the program runs on";
  EXPECT_EQ(*exitCode, 0u);
  const auto log = Messages(program.MirroredLog());
  EXPECT_EQ(std::count(log.begin(), log.end(), texts::kEndedByUser), 1);
}

TEST(SessionEnd, ACancelledEndLeavesTheProgramWatchingAndTheEndItselfStopsIt) {
  ClipboardViewer viewer;  // a viewer of the old chain, heard beside the program
  ASSERT_NE(viewer.Window(), nullptr);
  Program program;
  ASSERT_EQ(program.Start(), "");
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  EXPECT_NE(GetClipboardViewer(), program.Window()) << "the program joined the viewer chain";

  // Asked, agreed, and then cancelled by another program: the program watches on.
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(program.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                  SMTO_NORMAL, 10000, &answer));
  EXPECT_NE(answer, 0u) << "the window refuses the session end";
  ASSERT_TRUE(SendMessageTimeoutW(program.Window(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF,
                                  SMTO_NORMAL, 10000, &answer));
  const std::string link = Utf8(u8"链接: ") + ShortLink("1AfterCancel") + Utf8(u8" 提取码: ca11");
  ASSERT_TRUE(SetClipboardText(link));
  EXPECT_TRUE(program.WaitForLogMessage(
      texts::kTakenFromClipboard + Utf8(u8"链接:") + ShortLink("1AfterCancel") + Utf8(u8"提取码:ca11"),
      10_s))
      << "a cancelled session end stopped the watching";
  ASSERT_TRUE(resolver.WaitForRequests(1, 10_s));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s));

  // The end for sure: no change is heard from then on, while other viewers still are.
  ASSERT_TRUE(SendMessageTimeoutW(program.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                  SMTO_NORMAL, 10000, &answer));
  ASSERT_TRUE(SendMessageTimeoutW(program.Window(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF,
                                  SMTO_NORMAL, 10000, &answer));
  const std::size_t logged = program.LogMessages().size();
  const long updates = program.ClipboardUpdates();
  const long before = viewer.Notifications();
  ASSERT_TRUE(SetClipboardText(Utf8(u8"链接: ") + ShortLink("1AfterLogoff") + Utf8(u8" 提取码: lo99")));
  EXPECT_TRUE(WaitUntil([&] { return viewer.Notifications() > before; }, 10_s));
  // The system posts to its listeners before the change returns: a message posted
  // now comes after any such notification.
  ASSERT_EQ(program.Settle(), "");
  EXPECT_EQ(program.ClipboardUpdates(), updates) << "still listening after the session end";
  EXPECT_EQ(program.LogMessages().size(), logged) << "a log line on the session-end path";
  EXPECT_EQ(resolver.Requests().size(), 1u);
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(program.TrayIconShown()) << "the icon stays on the session-end path";
  EndFromTray(program);
}

}  // namespace
}  // namespace qv::e2e
