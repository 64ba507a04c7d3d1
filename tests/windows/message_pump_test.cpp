// ProcessPendingEvents, the Esc translation and ExitProgram.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/win32/desktop_win.h"
#include "platform/win32/message_pump_win.h"
#include "test_window.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

constexpr wchar_t kWantsAllKeysClass[] = L"QuorvexTestWantsAllKeys";

// A control that takes every key itself, Esc included.
LRESULT CALLBACK WantsAllKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void RegisterWantsAllKeys() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WantsAllKeys;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWantsAllKeysClass;
  ::RegisterClassExW(&windowClass);
}

class PendingEventsTest : public ::testing::Test {
 protected:
  PendingEventsTest() {
    Pump();
    desktop.Attach(Control::主窗口, window.Handle());
  }
  ~PendingEventsTest() override {
    // Nothing of one test may reach the next.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  TestWindow window;
};

TEST_F(PendingEventsTest, DispatchesWhatIsQueuedAndLeavesTheQuitFlagSet) {
  ::PostMessageW(window.Handle(), WM_APP + 1, 0, 0);
  ::PostMessageW(window.Handle(), WM_APP + 2, 0, 0);
  ::PostQuitMessage(7);
  desktop.ProcessPendingEvents();
  EXPECT_EQ(window.received, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));

  desktop.ProcessPendingEvents();  // returns at once with the quit still there
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(PendingEventsTest, StopsAtAQueuedQuitWithWhatFollowsItStillQueued) {
  ::PostMessageW(window.Handle(), WM_APP + 1, 0, 0);
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_QUIT, 3, 0);
  ::PostMessageW(window.Handle(), WM_APP + 3, 0, 0);
  desktop.ProcessPendingEvents();
  EXPECT_EQ(window.received, std::vector<UINT>{WM_APP + 1});

  MSG message;
  ASSERT_TRUE(::GetMessageW(&message, nullptr, 0, 0) == 0) << "the quit comes next";
  EXPECT_EQ(message.wParam, 3u);
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_APP + 3));
}

TEST_F(PendingEventsTest, EscapeBecomesACloseRequestUnlessTheControlTakesIt) {
  struct Row {
    const char* control;
    const wchar_t* windowClass;  // null: the window itself
    DWORD style;
    bool closes;
  };
  const Row rows[] = {
      {"the window itself", nullptr, 0, true},
      {"single-line edit box", L"EDIT", ES_AUTOHSCROLL, true},
      {"push button", L"BUTTON", BS_PUSHBUTTON, true},
      {"check box", L"BUTTON", BS_AUTOCHECKBOX, true},
      {"control that asks for all keys", kWantsAllKeysClass, 0, false},
  };
  RegisterWantsAllKeys();
  int id = 700;
  for (const Row& row : rows) {
    HWND target = row.windowClass == nullptr ? window.Handle()
                                             : window.AddChild(row.windowClass, row.style, ++id);
    window.received.clear();
    ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    desktop.ProcessPendingEvents();
    EXPECT_EQ(window.Count(WM_CLOSE), row.closes ? 1 : 0) << row.control;
    EXPECT_EQ(window.Count(WM_KEYDOWN), 0) << row.control;
    if (target != window.Handle()) ::DestroyWindow(target);
  }
}

TEST(EscapeOutsideTheWindow, IsLeftToItsOwner) {
  TestWindow main;
  TestWindow other;
  MSG key{other.Handle(), WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {}};
  EXPECT_FALSE(win::TranslateEscape(key, main.Handle()));
  MSG letter{main.Handle(), WM_KEYDOWN, 'A', 0x001E0001, 0, {}};
  EXPECT_FALSE(win::TranslateEscape(letter, main.Handle()));
  Pump();
  EXPECT_EQ(main.Count(WM_CLOSE), 0);
}

TEST(ExitProgramDeathTest, RunsTheExitRoutineAfterStoppingAndEndsWithTheCode) {
  auto exitNow = [] {
    win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
    desktop.exitRoutine = [&desktop] {
      std::fprintf(stderr, "exit routine, handling %s\n",
                   desktop.EventHandlingStopped() ? "stopped" : "running");
      std::fflush(stderr);
    };
    desktop.ExitProgram(7);
  };
  EXPECT_EXIT(exitNow(), ::testing::ExitedWithCode(7), "exit routine, handling stopped");
}

}  // namespace
}  // namespace qv::wintest
