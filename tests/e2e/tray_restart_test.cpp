// The tray icon survives a restart of the shell: on "TaskbarCreated" the program puts
// its icon back with the tooltip it has now, whether the shell lost it or not.
#include "e2e_support.h"

#include <shellapi.h>

namespace qv::e2e {
namespace {

using TrayRestart = ProgramTest;

bool DeleteIconBehindItsBack(HWND owner) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = kTrayIconId;
  return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

TEST_F(TrayRestart, TheIconComesBackWithItsCurrentTooltip) {
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  const auto announceShell = [&] {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(program.Window(), taskbarCreated, 0, 0, SMTO_NORMAL, 10000,
                               &ignored) != 0;
  };
  ASSERT_EQ(program.TrayTooltip(), texts::kFirstTooltip);
  const std::size_t icons = TrayIconWindows().size();

  // The broadcast while the shell still holds the icon: it stays, once.
  ASSERT_TRUE(announceShell());
  EXPECT_TRUE(program.TrayIconShown());
  EXPECT_EQ(TrayIconWindows().size(), icons);
  EXPECT_EQ(program.TrayTooltip(), texts::kFirstTooltip);

  // Hidden: the icon's tooltip is now the second one. Then the shell loses the icon.
  PostMessageW(program.Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(program.WaitVisible(false, 10_s));
  ASSERT_TRUE(WaitUntil([&] { return program.TrayTooltip() == texts::kHiddenTooltip; }, 5_s));
  ASSERT_TRUE(DeleteIconBehindItsBack(program.Window()));
  ASSERT_FALSE(program.TrayIconShown());

  ASSERT_TRUE(announceShell());
  EXPECT_TRUE(program.TrayIconShown()) << "the icon did not come back";
  ASSERT_TRUE(program.FindTrayIcon(5_s));
  EXPECT_EQ(program.TrayTooltip(), texts::kHiddenTooltip);
  EXPECT_EQ(TrayIconWindows().size(), icons);

  // The icon that came back still works: a left click shows the window.
  program.PostTrayMouse(WM_LBUTTONUP);
  EXPECT_TRUE(program.WaitVisible(true, 10_s));
  EXPECT_TRUE(program.TrayIconShown());
}

}  // namespace
}  // namespace qv::e2e
