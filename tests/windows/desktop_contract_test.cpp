// The desktop and code-page contracts against the Win32 services and the Windows
// converter; natively the same bodies run against the fake and iconv.
#include "contract/codepage_contract.h"
#include "contract/desktop_contract.h"
#include "platform/win32/controls_win.h"
#include "platform/win32/desktop_win.h"
#include "test_window.h"
#include "ui/window_ids.h"

namespace qv::contract {
namespace {

// A shown window of the test's own with the controls the contract asks about.
struct WindowsHarness {
  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  wintest::TestWindow window;
  win::EditBox linkBox{window.AddChild(L"EDIT", ES_AUTOHSCROLL, kId编辑框1), &desktop.Pump()};

  WindowsHarness() {
    desktop.Attach(Control::主窗口, window.Handle());
    desktop.AttachEditBox(Control::编辑框1, linkBox);
    desktop.Attach(Control::编辑框3,
                   window.AddChild(L"EDIT", ES_MULTILINE | ES_READONLY, kId编辑框3));
    desktop.Attach(Control::选择框1, window.AddChild(L"BUTTON", BS_AUTOCHECKBOX, kId选择框1));
    ::ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
    wintest::Pump();
  }
  ~WindowsHarness() { desktop.SetTrayIcon(false, ""); }
  DesktopServices& Desktop() { return desktop; }
  // The contract writes only the link box.
  void OnContentChanged(Control, std::function<void()> handler) {
    linkBox.onTextChanged = std::move(handler);
  }
  Text ShownTooltip() { return desktop.Tray().ShellTooltip(); }
  void Settle() { wintest::Pump(); }
  void Wait(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, DesktopContract, WindowsHarness);

}  // namespace
}  // namespace qv::contract
