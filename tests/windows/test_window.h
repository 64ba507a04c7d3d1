// Small windows of the test's own, whose procedure routes control notifications to
// the controls' wrappers as the main window's does, and records what reaches it.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32/browser_box_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/handle.h"

namespace qv::wintest {

class TestWindow {
 public:
  TestWindow();
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  [[nodiscard]] HWND Handle() const { return window_.Get(); }
  // A child control of the given class and style, sized 300 x 60.
  HWND AddChild(const wchar_t* windowClass, DWORD style, int id);

  // Messages the window's own procedure saw: WM_APP and up, WM_CLOSE, WM_KEYDOWN,
  // WM_DRAWCLIPBOARD, WM_CHANGECBCHAIN and WM_CLIPBOARDUPDATE.
  std::vector<UINT> received;
  // The lParam of each of those from WM_APP on, in order.
  std::vector<LPARAM> appParams;
  [[nodiscard]] int Count(UINT message) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  win::WindowHandle window_;
};

// Dispatches whatever is queued for this thread.
void Pump();

// A browser box as the main window makes one, with the control embedded at once.
[[nodiscard]] std::unique_ptr<win::BrowserBox> EmbeddedBrowserBox(HWND parent, int id,
                                                                  const RECT& bounds);

}  // namespace qv::wintest
