// The pumping wait dispatches through the desktop it was built with.
#include <gtest/gtest.h>

#include "platform/win32/desktop_win.h"
#include "platform/win32/waits_win.h"
#include "test_window.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

struct PostLater {
  HWND window;
  UINT message;
};

DWORD WINAPI PostAfterAWhile(void* parameter) {
  const auto* post = static_cast<const PostLater*>(parameter);
  ::Sleep(100);
  ::PostMessageW(post->window, post->message, 0, 0);
  return 0;
}

TEST(TimerWait, DispatchesWhatArrivesWhileItWaits) {
  Pump();
  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  TestWindow window;
  desktop.Attach(Control::主窗口, window.Handle());
  win::TimerWait wait(desktop);

  PostLater post{window.Handle(), WM_APP + 9};
  win::KernelHandle poster(::CreateThread(nullptr, 0, &PostAfterAWhile, &post, 0, nullptr));
  ASSERT_TRUE(poster);
  // 2 s, far past the post: only the wait itself can have dispatched the message.
  wait.WaitPumping(-20'000'000);
  ::WaitForSingleObject(poster.Get(), INFINITE);
  EXPECT_EQ(window.Count(WM_APP + 9), 1);
}

}  // namespace
}  // namespace qv::wintest
