// The main window: its class, its nine controls and its window procedure.
#pragma once

#include <array>

#include "platform/win32/desktop_win.h"
#include "platform/win32/handle.h"

namespace qv::ui {

class MainWindow {
 public:
  explicit MainWindow(win::WindowsDesktop& desktop) : desktop_(desktop) {}
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The window, hidden and centred on the screen, with its controls in stacking
  // order, each attached to the desktop services; the browser box is an empty area
  // until HostBrowser. False when the window cannot be made.
  bool Create();
  [[nodiscard]] HWND Handle() const { return window_; }
  // Initialises OLE on the thread and puts the web-browser control into the browser
  // box. HostBrowserSoon posts it to the window, for the message loop to run.
  void HostBrowser();
  void HostBrowserSoon();
  // Whether HostBrowser initialised OLE, which the thread then has to uninitialise.
  [[nodiscard]] bool OleStarted() const { return oleStarted_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK LinkBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Restored if minimised, then activated: for the user's own requests only.
  void BringForward();
  void CreateControls();
  HFONT Font(int height, bool bold);

  win::WindowsDesktop& desktop_;
  HWND window_ = nullptr;
  HWND helpBox_ = nullptr;
  HWND previous_ = nullptr;  // the control created last, to stack the next beneath it
  UINT taskbarCreated_ = 0;
  UINT showInstance_ = 0;
  bool oleStarted_ = false;
  std::array<win::FontHandle, 4> fonts_;
  std::size_t fontCount_ = 0;
};

// The program's entry: services, the main window, the created event, the message
// loop. 0 when the loop ends.
int StartUp();

}  // namespace qv::ui
