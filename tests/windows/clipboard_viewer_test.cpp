// The clipboard viewer as an object on a real window: a subclass, not a replaced
// window procedure, that goes quietly with either its object or its window.
#include <gtest/gtest.h>

#include "platform/win32/windows_include.h"

#include <commctrl.h>

#include <memory>

#include "platform/win32/clipboard_viewer_win.h"
#include "platform/win32/message_pump_win.h"
#include "test_window.h"

namespace qv::wintest {
namespace {

class ClipboardViewerTest : public ::testing::Test {
 protected:
  ClipboardViewerTest() { Pump(); }
  ~ClipboardViewerTest() override {
    if (viewer) viewer->Leave();
  }

  void Join() {
    viewer->Join(window.Handle(), [this] { ++notifications; });
    Pump();
    // The registration's own notification is not the test's.
    window.received.clear();
    notifications = 0;
  }

  win::MessagePump pump;
  TestWindow window;
  std::unique_ptr<win::ClipboardViewer> viewer = std::make_unique<win::ClipboardViewer>(pump);
  int notifications = 0;
};

// The notification reaches a subclass of the test's own installed before the
// viewer's, and the window procedure stays comctl32's dispatcher: nothing replaced
// it, so the subclasses chain in either order.
LRESULT CALLBACK CountingSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR count) {
  if (message == WM_DRAWCLIPBOARD) ++*reinterpret_cast<int*>(count);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(ClipboardViewerTest, HooksInAsASubclassBesideTheWindowsOthers) {
  int earlierSubclass = 0;
  ASSERT_TRUE(::SetWindowSubclass(window.Handle(), &CountingSubclass, 1,
                                  reinterpret_cast<DWORD_PTR>(&earlierSubclass)));
  const LONG_PTR procedure = ::GetWindowLongPtrW(window.Handle(), GWLP_WNDPROC);
  Join();
  earlierSubclass = 0;
  EXPECT_EQ(::GetWindowLongPtrW(window.Handle(), GWLP_WNDPROC), procedure);
  EXPECT_TRUE(viewer->Joined());
  EXPECT_EQ(::GetClipboardViewer(), window.Handle());

  ::SendMessageW(window.Handle(), WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(earlierSubclass, 1);
  EXPECT_EQ(window.Count(WM_DRAWCLIPBOARD), 1) << "the window's own procedure still gets it";

  viewer.reset();
  ::SendMessageW(window.Handle(), WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(earlierSubclass, 2) << "the other subclass outlives the viewer's";
  ::RemoveWindowSubclass(window.Handle(), &CountingSubclass, 1);
}

TEST_F(ClipboardViewerTest, StopsExaminingOnceEventHandlingHasStopped) {
  Join();
  pump.Stop();
  ::SendMessageW(window.Handle(), WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(window.Count(WM_DRAWCLIPBOARD), 1);
}

TEST_F(ClipboardViewerTest, AfterLeavingOnlyPassesMessagesOn) {
  Join();
  viewer->Leave();
  EXPECT_FALSE(viewer->Joined());
  EXPECT_NE(::GetClipboardViewer(), window.Handle());
  ::SendMessageW(window.Handle(), WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(window.Count(WM_DRAWCLIPBOARD), 1);
}

TEST_F(ClipboardViewerTest, GoesWithItsObjectWhileTheWindowLivesOn) {
  Join();
  viewer.reset();  // leaves the chain and takes the subclass away
  EXPECT_NE(::GetClipboardViewer(), window.Handle());
  ::SendMessageW(window.Handle(), WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(window.Count(WM_DRAWCLIPBOARD), 1);
}

TEST(ClipboardViewerWindow, GoesWithItsWindowWhileTheObjectLivesOn) {
  win::MessagePump pump;
  win::ClipboardViewer viewer(pump);
  int notifications = 0;
  {
    TestWindow window;
    viewer.Join(window.Handle(), [&] { ++notifications; });
    Pump();
    viewer.Leave();
  }  // the window is destroyed with the subclass still on it
  Pump();
  // Joining another window afterwards hooks that one alone.
  TestWindow next;
  viewer.Join(next.Handle(), [&] { ++notifications; });
  Pump();
  ::SendMessageW(next.Handle(), WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(notifications, 1);
  viewer.Leave();
}

}  // namespace
}  // namespace qv::wintest
