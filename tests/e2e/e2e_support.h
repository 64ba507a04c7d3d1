// What the end-to-end tests share: the texts a user sees, share links in the forms
// the program knows, and a fixture that starts one program and ends it from the tray.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver.h"
#include "links/links.h"
#include "ui/constants.h"

namespace qv::e2e {

namespace texts {
inline const std::string kTitle = "QuorvexV1.3";
inline const std::string kFirstTooltip = Utf8(u8"Brantwell-左键打开右键退出");
inline const std::string kHiddenTooltip = Utf8(u8"Brantwell（左键打开右键退出）");
inline const std::string kTaken = Utf8(u8"已获取：");
inline const std::string kTakenFromClipboard = Utf8(u8"已获取剪贴板内容：");
inline const std::string kRunStarted = Utf8(u8"度娘网盘分享链接识别成功，服务器正在处理……");
inline const std::string kRunSucceeded = Utf8(u8"服务器识别成功，请查看下发结果（返回空可能链接失效）");
inline const std::string kRunWaiting = Utf8(u8"服务器没有反应，关闭后稍后再试……");
inline const std::string kJobGaveUp =
    Utf8(u8"已停止重试：服务器几次都没有给出结果。再次复制该链接即可重新获取。");
inline const std::string kJobTooLong = Utf8(u8"服务器太久没有回应，已停止重试。再次复制该链接即可重新获取。");
inline const std::string kJobAlreadyRunning = Utf8(u8"该分享链接正在获取中，请稍候……");
inline const std::string kEndedByUser = Utf8(u8"程序被人结束！");
inline const std::string kM1 =
    Utf8(u8"大侠！！！请留步！！！\r\n确定这是度娘网盘的分享链接吗？？？\r\n你是猴子派来的……吧！你懂得！！");
inline const std::string kL1 = Utf8(u8"应该不是度娘网盘的分享链接！");
inline const std::string kM2 = Utf8(
    u8"大侠！！！请留步！！！\r\n大侠！！！原谅我不够智能！！！\r\n俺没有读出你的度娘网盘分享链接~_~\r\n"
    u8"确定这是度娘网盘的分享链接吗？？？");
inline const std::string kM3 =
    Utf8(u8"大侠！！！原谅我不够智能！！！\r\n俺没有读出你的度娘网盘分享链接~_~\r\n嘿嘿！来掐我吧！！");
inline const std::string kL2 = Utf8(u8"度娘网盘分享链接没有识别成功……");
}  // namespace texts

// The share service's links; the host is ASCII, so the program's constant serves.
inline std::string ShortLink(std::string_view id) { return std::string(kShortLinkPrefix) + std::string(id); }
inline std::string InitLink(std::string_view id) { return std::string(kInitLinkPrefix) + std::string(id); }

inline std::string HelpExampleLink() { return ShortLink(kHelpExampleShareId); }

// The help box's five lines, as a user reads them.
inline std::string ExpectedHelpText() {
  return Utf8(u8"服务器好像不够稳定了，且用且珍惜！直接复制别人分享的地址粘贴进来就行了\r\n"
              u8"链接:https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA 提取码:k7qe "
              u8"复制这段内容后打开百度网盘手机App，操作更方便哦\r\n"
              u8"链接：https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA 提取码：k7qe\r\n"
              u8"https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA#k7qe\r\n"
              u8"支持‘提取码’为‘密码’！");
}

// The request URL the program builds for a share; the Referer carries it too.
inline std::string ResolverUrl(std::string_view share, std::string_view code) {
  return Env("QV_RESOLVER_BASE") + "/?share=" + std::string(share) + "&pwd=" + std::string(code);
}

// Ends the program as a user does, with a right click on its tray icon; a program
// that will not end is killed and the test fails.
inline void EndFromTray(Program& program) {
  if (!program.Running()) return;
  program.PostTrayMouse(WM_RBUTTONUP);
  if (!program.WaitForExit(15_s)) {
    ADD_FAILURE() << "the program did not end on a right click of its tray icon";
    program.Kill();
  }
}

// A state the user may have left the window in before acting on it.
struct WindowState {
  const char* name;
  UINT message;  // posted to bring the window into the state; 0: left shown
  WPARAM command;
};
inline constexpr WindowState kShownBehind{"shown behind the user's window", 0, 0};
inline constexpr WindowState kHiddenInTray{"hidden in the tray", WM_CLOSE, 0};
inline constexpr WindowState kMinimised{"minimised", WM_SYSCOMMAND, SC_MINIMIZE};

// Brings the program's window into the state; true once it is there.
inline bool PutWindowInto(const Program& program, const WindowState& state) {
  if (state.message != 0) PostMessageW(program.Window(), state.message, state.command, 0);
  return WaitUntil(
      [&] {
        return state.message == WM_CLOSE ? !program.Visible()
               : state.message != 0      ? IsIconic(program.Window()) != FALSE
                                         : true;
      },
      10_s);
}

// Starts the program and brings its window into the state: empty on success, else
// the reason.
inline std::string StartIn(Program& program, const WindowState& state,
                           Claim claim = Claim::Own) {
  if (std::string failed = program.Start(claim); !failed.empty()) return failed;
  if (!PutWindowInto(program, state)) return std::string("the window is not ") + state.name;
  return "";
}

// A fresh program for each test, ended from the tray afterwards.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(program.Start(), ""); }
  void TearDown() override { EndFromTray(program); }

  // Messages logged after the first `from` entries.
  [[nodiscard]] std::vector<std::string> MessagesSince(std::size_t from) const {
    auto messages = program.LogMessages();
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(
                                                           std::min(from, messages.size())));
    return messages;
  }

  Program program;
};

}  // namespace qv::e2e
