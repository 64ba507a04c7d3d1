// One copy per session: a copy started while another runs brings the running window
// forward and ends, with no window, tray icon or clipboard watcher of its own.
#include <array>
#include <cstdint>

#include "e2e_support.h"
#include "user_window.h"

namespace qv::e2e {
namespace {

// Every main window of the program on the desktop, shown or hidden.
std::vector<HWND> MainWindows() {
  std::vector<HWND> windows;
  for (HWND found = FindWindowExW(nullptr, nullptr, kMainWindowClass, nullptr); found;
       found = FindWindowExW(nullptr, found, kMainWindowClass, nullptr)) {
    windows.push_back(found);
  }
  return windows;
}

// A process of the program's own starting: handles closed, killed if it runs on.
class Launched {
 public:
  explicit Launched(Claim claim, std::wstring_view key = {}) : info_(LaunchProgram(claim, key)) {}
  ~Launched() {
    if (Running()) TerminateProcess(info_.hProcess, 1);
    if (info_.hProcess) CloseHandle(info_.hProcess);
    if (info_.hThread) CloseHandle(info_.hThread);
  }
  Launched(const Launched&) = delete;
  Launched& operator=(const Launched&) = delete;

  [[nodiscard]] HANDLE Process() const { return info_.hProcess; }
  [[nodiscard]] DWORD Id() const { return info_.dwProcessId; }
  [[nodiscard]] bool Running() const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
  }
  std::optional<DWORD> WaitForExit(Millis timeout) const {
    if (!info_.hProcess ||
        WaitForSingleObject(info_.hProcess, timeout.count()) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_;
};

TEST(SecondCopy, EndsWithZeroAndBringsTheRunningWindowForward) {
  for (const WindowState& first : {kShownBehind, kHiddenInTray, kMinimised}) {
    SCOPED_TRACE(first.name);
    Program program;
    ASSERT_EQ(StartIn(program, first, Claim::Shared), "");
    UserWindow user;
    ASSERT_TRUE(user.TakeKeyboard(10_s));
    const std::size_t icons = TrayIconWindows().size();

    Launched second(Claim::Shared);
    ASSERT_NE(second.Process(), nullptr);
    const auto code = second.WaitForExit(30_s);
    ASSERT_TRUE(code) << "the second copy runs on";
    EXPECT_EQ(*code, 0u);

    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == program.Window(); }, 10_s))
        << "foreground: " << GetForegroundWindow() << ", program: " << program.Window();
    EXPECT_TRUE(program.WaitVisible(true, 10_s));
    EXPECT_FALSE(IsIconic(program.Window()));
    EXPECT_EQ(MainWindows(), std::vector<HWND>{program.Window()});
    EXPECT_EQ(TrayIconWindows().size(), icons) << "a second tray icon";
    EXPECT_NE(GetClipboardViewer(), program.Window()) << "the program joined the viewer chain";
    EXPECT_TRUE(program.Responds(10_s));
    EndFromTray(program);
  }
}

// Two copies started at once, the second before the first has its window: one
// ends with 0, the other runs on with the only window and the only icon.
TEST(SecondCopy, OfTwoStartedTogetherOneRunsOn) {
  const std::size_t icons = TrayIconWindows().size();
  std::array<std::unique_ptr<Launched>, 2> copies{std::make_unique<Launched>(Claim::Shared),
                                                  std::make_unique<Launched>(Claim::Shared)};
  ASSERT_TRUE(copies[0]->Process() && copies[1]->Process());
  const HANDLE processes[] = {copies[0]->Process(), copies[1]->Process()};
  const DWORD ended = WaitForMultipleObjects(2, processes, FALSE, 30000);
  ASSERT_LT(ended, WAIT_OBJECT_0 + 2) << "neither copy ended";
  const Launched& gone = *copies[ended - WAIT_OBJECT_0];
  const Launched& survivor = *copies[1 - (ended - WAIT_OBJECT_0)];
  EXPECT_EQ(gone.WaitForExit(0_ms), 0u);

  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (HWND found : MainWindows()) {
          DWORD owner = 0;
          GetWindowThreadProcessId(found, &owner);
          if (owner == survivor.Id() && IsWindowVisible(found)) window = found;
        }
        return window != nullptr;
      },
      30_s));
  EXPECT_TRUE(survivor.Running());
  EXPECT_EQ(MainWindows(), std::vector<HWND>{window});
  EXPECT_TRUE(WaitUntil([&] { return TrayIconWindows().size() == icons + 1; }, 10_s));
  EXPECT_NE(GetClipboardViewer(), window) << "the program joined the viewer chain";

  PostMessageW(window, kTrayCallbackMessage, kTrayIconId, WM_RBUTTONUP);
  EXPECT_EQ(survivor.WaitForExit(15_s), 0u);
}

// A first copy as the driver plays it: the claim a starting program makes, with the
// window it publishes, if any, on a thread the test can stall.
class StalledFirstCopy {
 public:
  explicit StalledFirstCopy(bool withWindow)
      : key_(L"e2e-stalled-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(withWindow)),
        claim_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(std::int64_t),
                                  (L"Local\\" + std::wstring(kInstanceName) + L"." + key_).c_str())),
        view_(claim_ ? MapViewOfFile(claim_, FILE_MAP_WRITE, 0, 0, 0) : nullptr) {
    if (!withWindow) return;
    thread_ = std::make_unique<WindowThread>([this] {
      return CreateDriverWindow({L"QuorvexDriverStalledCopy", Procedure}, L"", WS_OVERLAPPED, 0,
                                0, 10, 10, this);
    });
    if (view_ && thread_->Window()) {
      *static_cast<volatile std::int64_t*>(view_) =
          static_cast<std::int64_t>(reinterpret_cast<INT_PTR>(thread_->Window()));
    }
  }
  ~StalledFirstCopy() {
    SetEvent(release_);
    thread_.reset();
    if (view_) UnmapViewOfFile(view_);
    if (claim_) CloseHandle(claim_);
    CloseHandle(release_);
  }
  StalledFirstCopy(const StalledFirstCopy&) = delete;
  StalledFirstCopy& operator=(const StalledFirstCopy&) = delete;

  [[nodiscard]] bool Ready() const {
    return view_ != nullptr && (!thread_ || thread_->Window() != nullptr);
  }
  [[nodiscard]] const std::wstring& Key() const { return key_; }
  // Its window stops answering until Resume; true once its thread is inside the stall.
  bool Stall() {
    PostMessageW(thread_->Window(), kStall, 0, 0);
    return WaitForSingleObject(stalled_, 10000) == WAIT_OBJECT_0;
  }
  void Resume() { SetEvent(release_); }
  [[nodiscard]] long Requests() const { return InterlockedCompareExchange(&requests_, 0, 0); }

 private:
  static constexpr UINT kStall = WM_APP + 2;
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<StalledFirstCopy*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    static const UINT show = RegisterWindowMessageW(kShowInstanceMessage);
    if (message == kStall && self) {
      SetEvent(self->stalled_);
      WaitForSingleObject(self->release_, INFINITE);
      return 0;
    }
    if (message == show && self) {
      InterlockedIncrement(&self->requests_);
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }

  std::wstring key_;
  HANDLE claim_;
  void* view_;
  HANDLE stalled_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  mutable volatile LONG requests_ = 0;
  std::unique_ptr<WindowThread> thread_;
};

// Watches the copy until it ends: false when it runs on past a minute or a main
// window of its own comes up meanwhile.
bool EndsWithoutAWindow(const Launched& copy) {
  bool windowSeen = false;
  const bool ended = WaitUntil(
      [&] {
        for (HWND window : MainWindows()) {
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          windowSeen = windowSeen || owner == copy.Id();
        }
        return windowSeen || !copy.Running();
      },
      60_s);
  return ended && !windowSeen;
}

TEST(SecondCopy, WhenTheFirstCopyDoesNotAnswerItEndsWithoutAWindowOfItsOwn) {
  {
    SCOPED_TRACE("the first copy's window is there but does not answer");
    StalledFirstCopy first(true);
    ASSERT_TRUE(first.Ready());
    ASSERT_TRUE(first.Stall());
    Launched second(Claim::Own, first.Key());
    ASSERT_NE(second.Process(), nullptr);
    // Posted, not sent: the copy ends while the first one is still stalled.
    ASSERT_TRUE(EndsWithoutAWindow(second)) << "the second copy waits for the stalled one";
    EXPECT_EQ(second.WaitForExit(0_ms), 0u);
    EXPECT_EQ(first.Requests(), 0);
    first.Resume();
    EXPECT_TRUE(WaitUntil([&] { return first.Requests() == 1; }, 10_s))
        << "the request to come forward was lost";
  }
  {
    SCOPED_TRACE("the first copy never shows its window");
    StalledFirstCopy first(false);
    ASSERT_TRUE(first.Ready());
    Launched second(Claim::Own, first.Key());
    ASSERT_NE(second.Process(), nullptr);
    ASSERT_TRUE(EndsWithoutAWindow(second)) << "it waits on for a window that never comes";
    EXPECT_EQ(second.WaitForExit(0_ms), 1u) << "nothing was brought forward";
  }
}

}  // namespace
}  // namespace qv::e2e
