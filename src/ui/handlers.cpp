#include "ui/handlers.h"

#include "links/links.h"
#include "log/log.h"
#include "platform/desktop.h"
#include "platform/runtime.h"

#ifndef QV_DOWNLOAD_PAGE_URL
#error "QV_DOWNLOAD_PAGE_URL must be set by the build"
#endif

namespace qv {
namespace {

constexpr char kSelfWriteMark[] = "真";
constexpr char kClipboardLogPrefix[] = "已获取剪贴板内容：";

}  // namespace

void OnTrayEvent(int code) {
  switch (code) {
    case kTrayLeftUp:
      Desktop().SetProperty(Control::主窗口, Property::Visible, true);
      break;
    case kTrayRightUp:
      Desktop().SetTrayIcon(false, Text{});
      AppendLog(kEndedByUserLog);
      Desktop().ExitProgram(0);
      break;
    default:
      break;
  }
}

bool OnUserCloseQuery() {
  Desktop().SetProperty(Control::主窗口, Property::Visible, false);
  Desktop().SetTrayIcon(true, kHiddenTooltip);
  return false;
}

bool OnCloseQuery() {
  Desktop().LeaveClipboardChain();
  return true;
}

void OnWindowDestroying() {
  AppendLog(kEndedBySystemLog);
  Desktop().SetTrayIcon(false, Text{});
  Desktop().ExitProgram(0);
}

void OnClipboardNotification() {
  // Our own write-back raises a notification too; it must not be taken for a copy.
  if (SelfWriteFlag == kSelfWriteMark) return;
  if (!GetFlag(Desktop(), Control::选择框1, Property::Checked)) return;
  OnClipboardChanged();
}

Text NormalizeClipboardLink(std::string_view text) {
  return ReplaceMany(text, {{"\r\n", ""}, {"\n", ""}, {"密码", "提取码"}, {"：", ":"}, {" ", ""}});
}

void OnClipboardChanged() {
  DesktopServices& desktop = Desktop();
  if (!desktop.ClipboardHasText()) return;
  Text t = NormalizeClipboardLink(desktop.GetClipboardText());
  if (FindFrom(t, Text(kShareOrigin) + "/s") <= 0) return;
  AppendLog(kClipboardLogPrefix + t);
  Text candidate = "a" + t;
  if (LastLinkMarker != candidate) {
    RecognizeShareLink(candidate);
    desktop.ClearClipboard();
  }
  SelfWriteFlag = kSelfWriteMark;
  desktop.SetClipboardText(t);
  SelfWriteFlag.clear();
}

Text HelpText() {
  const Text link = Text(kShareOrigin) + "/s/" + kHelpExampleShareId;
  const Text code = kHelpExampleCode;
  return Text("服务器好像不够稳定了，且用且珍惜！直接复制别人分享的地址粘贴进来就行了") + "\r\n" +
         "链接:" + link + " 提取码:" + code + " 复制这段内容后打开百度网盘手机App，操作更方便哦" +
         "\r\n" + "链接：" + link + " 提取码：" + code + "\r\n" + link + "#" + code + "\r\n" +
         "支持‘提取码’为‘密码’！";
}

void OnWindowCreated() {
  Desktop().SetTrayIcon(true, kFirstTooltip);
  SetContent(Desktop(), Control::编辑框2, HelpText());
  Desktop().JoinClipboardChain();
}

void OnIdmButtonClicked() { Desktop().OpenUrl(QV_DOWNLOAD_PAGE_URL); }

void OnProgramExit() {
  // Swapped with fresh values so the storage is given back, not only emptied.
  Text().swap(LastLinkMarker);
  Text().swap(SelfWriteFlag);
}

}  // namespace qv
