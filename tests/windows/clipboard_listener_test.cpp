// The clipboard listener as an object on a real window: a subclass, not a replaced
// window procedure, that goes quietly with either its object or its window.
#include <gtest/gtest.h>

#include "platform/win32/windows_include.h"

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/win32/clipboard_listener_win.h"
#include "platform/win32/message_pump_win.h"
#include "test_window.h"

namespace qv::wintest {
namespace {

class ClipboardListenerTest : public ::testing::Test {
 protected:
  ClipboardListenerTest() { Pump(); }
  ~ClipboardListenerTest() override {
    if (listener) listener->Stop();
  }

  void Start() {
    ASSERT_TRUE(listener->Start(window.Handle(), [this] { ++notifications; }));
    Pump();
    window.received.clear();
    notifications = 0;
  }

  win::MessagePump pump;
  TestWindow window;
  std::unique_ptr<win::ClipboardListener> listener =
      std::make_unique<win::ClipboardListener>(pump);
  int notifications = 0;
};

// The notification reaches a subclass of the test's own installed before the
// listener's, and the window procedure stays comctl32's dispatcher: nothing replaced
// it, so the subclasses chain in either order.
LRESULT CALLBACK CountingSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR count) {
  if (message == WM_CLIPBOARDUPDATE) ++*reinterpret_cast<int*>(count);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(ClipboardListenerTest, HooksInAsASubclassBesideTheWindowsOthers) {
  int earlierSubclass = 0;
  ASSERT_TRUE(::SetWindowSubclass(window.Handle(), &CountingSubclass, 1,
                                  reinterpret_cast<DWORD_PTR>(&earlierSubclass)));
  const LONG_PTR procedure = ::GetWindowLongPtrW(window.Handle(), GWLP_WNDPROC);
  Start();
  earlierSubclass = 0;
  EXPECT_EQ(::GetWindowLongPtrW(window.Handle(), GWLP_WNDPROC), procedure);
  EXPECT_TRUE(listener->Listening());
  EXPECT_NE(::GetClipboardViewer(), window.Handle()) << "in the viewer chain";

  ::SendMessageW(window.Handle(), WM_CLIPBOARDUPDATE, 0, 0);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(earlierSubclass, 1);

  listener.reset();
  ::SendMessageW(window.Handle(), WM_CLIPBOARDUPDATE, 0, 0);
  EXPECT_EQ(earlierSubclass, 2) << "the other subclass outlives the listener's";
  EXPECT_EQ(window.Count(WM_CLIPBOARDUPDATE), 2) << "the window's own procedure still gets it";
  ::RemoveWindowSubclass(window.Handle(), &CountingSubclass, 1);
}

// Pumps until the condition holds; the system posts WM_CLIPBOARDUPDATE.
bool PumpUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 200 && !condition(); ++i) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
  }
  return condition();
}

bool Copy(HWND owner, const wchar_t* text) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(::GlobalLock(memory), text, bytes);
  ::GlobalUnlock(memory);
  const bool set = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  ::CloseClipboard();
  return set;
}

TEST_F(ClipboardListenerTest, EachChangeOfTheClipboardNotifiesUntilStopped) {
  Start();
  TestWindow other;
  ASSERT_TRUE(Copy(other.Handle(), L"first"));
  ASSERT_TRUE(PumpUntil([&] { return notifications >= 1; }));
  ASSERT_TRUE(Copy(other.Handle(), L"second"));
  ASSERT_TRUE(PumpUntil([&] { return notifications >= 2; }));

  listener->Stop();
  EXPECT_FALSE(listener->Listening());
  ASSERT_TRUE(Copy(other.Handle(), L"after stopping"));
  // A window still listening beside it proves the change was announced.
  win::ClipboardListener witness(pump);
  int witnessed = 0;
  TestWindow third;
  ASSERT_TRUE(witness.Start(third.Handle(), [&] { ++witnessed; }));
  ASSERT_TRUE(Copy(other.Handle(), L"once more"));
  ASSERT_TRUE(PumpUntil([&] { return witnessed >= 1; }));
  EXPECT_EQ(notifications, 2);
  witness.Stop();
}

TEST_F(ClipboardListenerTest, StopsExaminingOnceEventHandlingHasStopped) {
  Start();
  pump.Stop();
  ::SendMessageW(window.Handle(), WM_CLIPBOARDUPDATE, 0, 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(window.Count(WM_CLIPBOARDUPDATE), 1);
}

TEST_F(ClipboardListenerTest, AfterStoppingOnlyPassesMessagesOn) {
  Start();
  listener->Stop();
  ::SendMessageW(window.Handle(), WM_CLIPBOARDUPDATE, 0, 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(window.Count(WM_CLIPBOARDUPDATE), 1);
}

TEST(ClipboardListenerWindow, GoesWithItsWindowWhileTheObjectLivesOn) {
  win::MessagePump pump;
  win::ClipboardListener listener(pump);
  int notifications = 0;
  {
    TestWindow window;
    ASSERT_TRUE(listener.Start(window.Handle(), [&] { ++notifications; }));
    Pump();
  }  // the window is destroyed with the subclass still on it
  Pump();
  EXPECT_FALSE(listener.Listening());
  // Starting on another window afterwards hooks that one alone.
  TestWindow next;
  ASSERT_TRUE(listener.Start(next.Handle(), [&] { ++notifications; }));
  Pump();
  ::SendMessageW(next.Handle(), WM_CLIPBOARDUPDATE, 0, 0);
  EXPECT_EQ(notifications, 1);
  listener.Stop();
}

}  // namespace
}  // namespace qv::wintest
