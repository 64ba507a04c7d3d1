// The main window: its class, its nine controls and its window procedure.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/win32/controls_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/handle.h"
#include "ui/layout_win.h"

namespace qv::ui {

// The tray event (ui/constants.h) of a callback message's lParam, 0 for none.
[[nodiscard]] int TrayEventCode(LPARAM lParam);

class MainWindow {
 public:
  explicit MainWindow(win::WindowsDesktop& desktop) : desktop_(desktop) {}
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The window, hidden and centred on the screen, with its controls in stacking
  // order, each attached to the desktop services, everything scaled to the window's
  // DPI; the browser box is an empty area until HostBrowser. False when the window
  // cannot be made.
  bool Create();
  [[nodiscard]] HWND Handle() const { return window_; }
  [[nodiscard]] UINT Dpi() const { return dpi_; }
  // Initialises OLE on the thread, puts the web-browser control into the browser
  // box, then runs OnBrowserHosted. HostBrowserSoon posts it to the window, for the
  // message loop to run.
  void HostBrowser();
  void HostBrowserSoon();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Restored if minimised, then activated: for the user's own requests only.
  void BringForward();
  void CreateControls();
  void BindControl(const ControlLayout& layout, HWND control);
  // The fonts of the table at dpi_, made anew.
  void MakeFonts();
  [[nodiscard]] HFONT Font(FontChoice choice) const;
  // Every control to its place and font at dpi_.
  void PlaceControls();
  void SetIcons();
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  // Tab and Shift+Tab: link box, check box, button, round.
  void MoveFocus(HWND from, bool backwards);

  win::WindowsDesktop& desktop_;
  HWND window_ = nullptr;
  HWND helpBox_ = nullptr;
  UINT dpi_ = kDesignDpi;
  UINT taskbarCreated_ = 0;
  UINT showInstance_ = 0;
  UINT heldHandles_ = 0;  // registered only when the test driver asks for the counts
  std::vector<std::unique_ptr<win::ControlWindow>> controls_;
  win::EditBox* linkBox_ = nullptr;
  std::array<HWND, 3> tabOrder_{};
  struct MadeFont {
    FontChoice choice;
    win::FontHandle font;
  };
  std::vector<MadeFont> fonts_;
  std::vector<MadeFont> oldFonts_;  // still selected into controls until they are placed
  win::IconHandle bigIcon_;
  win::IconHandle smallIcon_;
};

// The program's entry: services, the main window, the created event, the message
// loop. 0 when the loop ends.
int StartUp();

}  // namespace qv::ui
