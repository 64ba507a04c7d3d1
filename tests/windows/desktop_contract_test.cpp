// The desktop and code-page contracts against the Win32 services and the Windows
// converter; natively the same bodies run against the fake and iconv.
#include "contract/codepage_contract.h"
#include "contract/desktop_contract.h"
#include "platform/win32/controls_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/handle.h"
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
  // A thread of its own opens the clipboard and keeps it open until told. (<future>
  // brings <chrono>, which does not compile under -fexec-charset=GBK.)
  void HoldClipboard(bool held) {
    if (held == static_cast<bool>(holder)) return;
    if (held) {
      ::ResetEvent(opened.Get());
      ::ResetEvent(letGo.Get());
      holder.Reset(::CreateThread(nullptr, 0, &Hold, this, 0, nullptr));
      ASSERT_TRUE(holder);
      ::WaitForSingleObject(opened.Get(), INFINITE);
    } else {
      ::SetEvent(letGo.Get());
      ::WaitForSingleObject(holder.Get(), INFINITE);
      DWORD code = 1;
      ::GetExitCodeThread(holder.Get(), &code);
      EXPECT_EQ(code, 0u) << "the other thread could not open the clipboard";
      holder.Reset();
    }
  }
  static DWORD WINAPI Hold(void* parameter) {
    auto* self = static_cast<WindowsHarness*>(parameter);
    const bool open = ::OpenClipboard(nullptr) != FALSE;
    ::SetEvent(self->opened.Get());
    ::WaitForSingleObject(self->letGo.Get(), INFINITE);
    if (open) ::CloseClipboard();
    return open ? 0 : 1;
  }
  win::KernelHandle opened{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  win::KernelHandle letGo{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  win::KernelHandle holder;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, DesktopContract, WindowsHarness);

}  // namespace
}  // namespace qv::contract
