#include "test_window.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>

#include "platform/win32/controls_win.h"

namespace qv::wintest {
namespace {

constexpr wchar_t kTestClass[] = L"QuorvexTestWindow";

void RegisterTestClass(WNDPROC procedure) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (::GetClassInfoExW(instance, kTestClass, &windowClass)) return;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kTestClass;
  ::RegisterClassExW(&windowClass);
}

}  // namespace

TestWindow::TestWindow() {
  RegisterTestClass(&TestWindow::Procedure);
  window_.Reset(::CreateWindowExW(0, kTestClass, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), this));
}

TestWindow::~TestWindow() {
  if (window_) ::SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

HWND TestWindow::AddChild(const wchar_t* windowClass, DWORD style, int id) {
  return ::CreateWindowExW(WS_EX_CLIENTEDGE, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 5, 5,
                           300, 60, window_.Get(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

int TestWindow::Count(UINT message) const {
  return static_cast<int>(std::count(received.begin(), received.end(), message));
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      win::RouteControlCommand(wParam, lParam);
      return 0;
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_DRAWCLIPBOARD:
    case WM_CHANGECBCHAIN:
    case WM_CLIPBOARDUPDATE:
      self->received.push_back(message);
      return 0;
    default:
      if (message >= WM_APP && message < 0xC000) {
        self->received.push_back(message);
        self->appParams.push_back(lParam);
        return 0;
      }
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

std::unique_ptr<win::BrowserBox> EmbeddedBrowserBox(HWND parent, int id, const RECT& bounds) {
  std::unique_ptr<win::BrowserBox> box = win::BrowserBox::CreateHost(parent, id, bounds);
  if (box) box->Embed();
  return box;
}

}  // namespace qv::wintest

namespace {

// The browser box needs OLE on the test thread, as the program has it.
class OleEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { ::OleInitialize(nullptr); }
  void TearDown() override { ::OleUninitialize(); }
};

[[maybe_unused]] ::testing::Environment* const kOle =
    ::testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace
