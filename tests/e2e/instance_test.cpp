// One copy per session: a copy started while another runs brings the running window
// forward and ends, with no window, tray icon or clipboard watcher of its own.
#include <array>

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
  explicit Launched(Claim claim) : info_(LaunchProgram(claim)) {}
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

}  // namespace
}  // namespace qv::e2e
