// Showing the main window through the Visible property leaves the foreground where
// it is: a run started by a copy must not take the keyboard from the user's program.
#include <gtest/gtest.h>

#include "platform/win32/desktop_win.h"
#include "test_window.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

// Whether `upper` lies above `lower` among the top-level windows.
bool Above(HWND upper, HWND lower) {
  for (HWND w = ::GetWindow(lower, GW_HWNDPREV); w != nullptr; w = ::GetWindow(w, GW_HWNDPREV)) {
    if (w == upper) return true;
  }
  return false;
}

TEST(VisibleProperty, ShowsTheWindowWithoutActivatingIt) {
  struct Row {
    const char* before;
    int show;         // how the window stands before; SW_HIDE after a minimise: both
    bool minimised;   // it stays so: restoring would give it the focus
  };
  const Row rows[] = {
      {"hidden", SW_HIDE, false},
      {"shown behind the user's window", SW_SHOWNOACTIVATE, false},
      {"minimised", SW_SHOWMINNOACTIVE, true},
      {"minimised, then hidden", SW_HIDE, true},
  };
  TestWindow user;  // the window the user types in
  ::ShowWindow(user.Handle(), SW_SHOW);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    TestWindow main;
    win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
    desktop.Attach(Control::主窗口, main.Handle());
    if (row.minimised) ::ShowWindow(main.Handle(), SW_SHOWMINNOACTIVE);
    ::ShowWindow(main.Handle(), row.show);
    ::SetWindowPos(user.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(user.Handle());
    Pump();
    ASSERT_EQ(::GetForegroundWindow(), user.Handle());

    desktop.SetProperty(Control::主窗口, Property::Visible, true);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(main.Handle()));
    EXPECT_TRUE(GetFlag(desktop, Control::主窗口, Property::Visible));
    EXPECT_EQ(::IsIconic(main.Handle()) != FALSE, row.minimised);
    EXPECT_EQ(::GetForegroundWindow(), user.Handle()) << "the foreground moved";
    EXPECT_EQ(::GetActiveWindow(), user.Handle());
    if (!row.minimised) {
      EXPECT_TRUE(Above(main.Handle(), user.Handle())) << "shown beneath the user's window";
    }

    desktop.SetProperty(Control::主窗口, Property::Visible, false);
    EXPECT_FALSE(::IsWindowVisible(main.Handle()));
    EXPECT_EQ(::GetForegroundWindow(), user.Handle());
  }
}

}  // namespace
}  // namespace qv::wintest
