#include "ui/handlers.h"

#include <optional>

#include "jobs/jobs.h"
#include "links/links.h"
#include "log/log.h"
#include "platform/desktop.h"
#include "platform/runtime.h"
#include "ui/constants.h"

#ifndef QV_DOWNLOAD_PAGE_URL
#error "QV_DOWNLOAD_PAGE_URL must be set by the build"
#endif

namespace qv {
namespace {

constexpr char kClipboardLogPrefix[] = "已获取剪贴板内容：";

// What the link box's intake remembers between changes.
struct LinkBoxIntake {
  Text lastSeen;          // the box's text at the last change
  TimerId restTimer = 0;  // pending while typing has not rested yet
  std::optional<Text> failedAtRest;  // taken at rest, its failure without a box yet
};
LinkBoxIntake linkIntake;

// The clipboard examination waiting for its timer.
struct ClipboardExamination {
  TimerId timer = 0;
  unsigned waitedMs = 0;  // since the change, in retries
};
ClipboardExamination clipboardExamination;

// Code page 936: a lead byte and its trail make one character.
std::size_t CharacterWidth(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size() ? 2 : 1;
}

// Logs the box's text and recognises it; false when the recognizer told of a failure.
bool TakeLinkBox(FailureReport report) {
  const Text typed = GetContent(Desktop(), Control::编辑框1);
  const Text t = NormalizeTypedLink(typed);
  if (t == LastLinkMarker) {
    // Taken already; the clipboard stays as the user left it.
    AppendLog("已获取该条内容");
    return true;
  }
  AppendLog("已获取：" + t);
  return RecognizeShareLink("a" + t, typed, report);
}

void CancelRest() {
  if (linkIntake.restTimer == 0) return;
  if (Timers* timers = Installed().timers) timers->Cancel(linkIntake.restTimer);
  linkIntake.restTimer = 0;
}

void OnTypingRested() {
  linkIntake.restTimer = 0;
  const Text typed = GetContent(Desktop(), Control::编辑框1);
  linkIntake.failedAtRest.reset();
  if (!TakeLinkBox(FailureReport::kLogOnly)) linkIntake.failedAtRest = typed;
}

void ExamineClipboard() {
  clipboardExamination.timer = 0;
  if (!GetFlag(Desktop(), Control::选择框1, Property::Checked)) return;
  if (OnClipboardChanged()) return;
  Timers* timers = Installed().timers;
  if (timers != nullptr && clipboardExamination.waitedMs < kClipboardRetryLimitMs) {
    clipboardExamination.waitedMs += kClipboardRetryMs;
    clipboardExamination.timer = timers->Start(kClipboardRetryMs, ExamineClipboard);
    if (clipboardExamination.timer != 0) return;
  }
  AppendLog(kClipboardUnreadLog);
}

}  // namespace

Text NormalizeTypedLink(std::string_view text) {
  return ReplaceMany(RemoveBlanks(text), {{" ", ""}, {"：", ":"}, {"密码", "提取码"}});
}

bool IsOneKeyEdit(std::string_view before, std::string_view after) {
  const bool added = after.size() > before.size();
  const std::string_view longer = added ? after : before;
  const std::string_view shorter = added ? before : after;
  if (longer.size() == shorter.size() || longer.size() > shorter.size() + 2) return false;
  // Character by character, so that a common first byte never splits a character.
  std::size_t at = 0;
  while (at < shorter.size()) {
    const std::size_t width = CharacterWidth(longer, at);
    if (CharacterWidth(shorter, at) != width || longer.compare(at, width, shorter, at, width) != 0) {
      break;
    }
    at += width;
  }
  const std::size_t width = CharacterWidth(longer, at);
  return longer.size() == shorter.size() + width && longer.substr(at + width) == shorter.substr(at);
}

void OnLinkTextChanged() {
  const Text typed = GetContent(Desktop(), Control::编辑框1);
  const bool oneKey = IsOneKeyEdit(linkIntake.lastSeen, typed);
  linkIntake.lastSeen = typed;
  linkIntake.failedAtRest.reset();
  CancelRest();
  if (oneKey) {
    if (Timers* timers = Installed().timers) {
      linkIntake.restTimer = timers->Start(kTypingRestMs, OnTypingRested);
      if (linkIntake.restTimer != 0) return;
    }
  }
  TakeLinkBox(FailureReport::kMessageBox);
}

void OnLinkBoxEnter() {
  const bool typing = linkIntake.restTimer != 0;
  const bool failed = linkIntake.failedAtRest == GetContent(Desktop(), Control::编辑框1);
  CancelRest();
  linkIntake.failedAtRest.reset();
  // Otherwise the text was taken already, and a link asked for once.
  if (typing || failed) TakeLinkBox(FailureReport::kMessageBox);
}

void OnTrayEvent(int code) {
  switch (code) {
    case kTrayLeftUp:
      Desktop().SetProperty(Control::主窗口, Property::Visible, true);
      break;
    case kTrayRightUp:
      // The clipboard first: no copy is taken once the icon has gone. Whatever the
      // jobs wait for, the way out is now: their requests are closed.
      Desktop().StopClipboardListener();
      SessionJobs().CancelAll();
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
  Desktop().StopClipboardListener();
  return true;
}

void OnSessionEnding() { Desktop().StopClipboardListener(); }

void OnWindowDestroying() {
  AppendLog(kEndedBySystemLog);
  Desktop().SetTrayIcon(false, Text{});
  Desktop().ExitProgram(0);
}

void OnClipboardNotification() {
  Timers* timers = Installed().timers;
  // A change not examined yet is gone from the clipboard: this one takes its place.
  if (clipboardExamination.timer != 0 && timers != nullptr) timers->Cancel(clipboardExamination.timer);
  clipboardExamination = {};
  if (timers != nullptr) clipboardExamination.timer = timers->Start(0, ExamineClipboard);
  // Without a timer the change is examined now rather than lost.
  if (clipboardExamination.timer == 0) ExamineClipboard();
}

// The five pairs {"\r\n", ""}, {"\n", ""}, {"密码", "提取码"}, {"：", ":"}, {" ", ""}
// of ReplaceMany in one walk over the characters instead of five copies of the
// text, with the result of the pairs applied one after another: all line feeds go,
// and the carriage returns right before them; "密码" is matched once those are gone
// but before the spaces are, so "密\r\n码" becomes "提取码" and "密 码" stays.
Text NormalizeClipboardLink(std::string_view text) {
  constexpr std::string_view kPassword = "密码";
  constexpr std::string_view kCodeMarker = "提取码";
  constexpr std::string_view kWideColon = "：";
  static_assert(kPassword.size() == 4 && kWideColon.size() == 2 && kCodeMarker.size() == 6);
  const std::size_t n = text.size();
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto isPair = [&](std::size_t i, std::string_view pair) {
    return i + 1 < n && text[i] == pair[0] && text[i + 1] == pair[1];
  };
  // Index of the first character at or after i that the line-break pairs keep.
  const auto afterLineBreaks = [&](std::size_t i) {
    while (i < n && (text[i] == '\n' || isPair(i, "\r\n"))) i += text[i] == '\n' ? 1 : 2;
    return i;
  };

  // Written through a small buffer, appended in blocks: most characters are kept,
  // and per-character appends would cost more than the walk.
  Text out;
  out.reserve(n);
  constexpr std::size_t kBlock = 4096;
  char block[kBlock + kCodeMarker.size()];
  std::size_t filled = 0;
  std::size_t i = 0;
  while (i < n) {
    if (filled >= kBlock) {
      out.append(block, filled);
      filled = 0;
    }
    const unsigned char b = at(i);
    if (b < 0x80) {
      if (b == ' ' || b == '\n') {
        ++i;
      } else if (b == '\r' && isPair(i, "\r\n")) {
        i += 2;
      } else {
        block[filled++] = static_cast<char>(b);
        ++i;
      }
    } else if (i + 1 == n) {
      block[filled++] = static_cast<char>(b);  // a lead byte alone at the end stays
      ++i;
    } else if (isPair(i, kWideColon)) {
      block[filled++] = ':';
      i += 2;
    } else if (isPair(i, kPassword.substr(0, 2)) &&
               isPair(afterLineBreaks(i + 2), kPassword.substr(2))) {
      kCodeMarker.copy(block + filled, kCodeMarker.size());
      filled += kCodeMarker.size();
      i = afterLineBreaks(i + 2) + 2;
    } else {
      block[filled++] = static_cast<char>(b);
      block[filled++] = text[i + 1];
      i += 2;
    }
  }
  out.append(block, filled);
  return out;
}

bool MayHoldCopiedLink(std::string_view text) {
  // The bytes after the origin's ':' (which "：" may give) can only be the text's own
  // bytes, kept in order with nothing but dropped spaces and line breaks between.
  static const Text kLink = Text(kShareOrigin) + "/s";
  static const std::string_view kTail = std::string_view(kLink).substr(kLink.rfind(':') + 1);
  // Anchored on the host's 'b': rarer in copied text than slashes, dots or 'p'.
  static const std::size_t kAnchor = [] {
    const std::size_t b = kTail.find('b');
    return b == std::string_view::npos ? 0 : b;
  }();
  const auto dropped = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
  const std::size_t n = text.size();
  for (std::size_t q = text.find(kTail[kAnchor]); q != std::string_view::npos;
       q = text.find(kTail[kAnchor], q + 1)) {
    bool matches = true;
    std::size_t j = q;
    for (std::size_t k = kAnchor; matches && k-- > 0;) {
      do {
        matches = j-- > 0;
      } while (matches && dropped(text[j]));
      matches = matches && text[j] == kTail[k];
    }
    j = q;
    for (std::size_t k = kAnchor + 1; matches && k < kTail.size(); ++k) {
      do {
        matches = ++j < n;
      } while (matches && dropped(text[j]));
      matches = matches && text[j] == kTail[k];
    }
    if (matches) return true;
  }
  return false;
}

bool OnClipboardChanged() {
  DesktopServices& desktop = Desktop();
  if (!desktop.ClipboardHasText()) return true;
  const std::optional<Text> read = desktop.GetClipboardText();
  if (!read) return false;
  const Text& copied = *read;
  // Most copies hold no link: those end here, without a normalised copy of them.
  Text t;
  bool holdsLink = false;
  if (MayHoldCopiedLink(copied)) {
    t = NormalizeClipboardLink(copied);
    holdsLink = FindFrom(t, Text(kShareOrigin) + "/s") > 0;
  }
  if (!holdsLink) {
    // Other spellings of a link: another host name or case, http, a redirect.
    if (!std::holds_alternative<ShareLink>(ParseShareLink(copied))) return true;
    if (t.empty()) t = NormalizeClipboardLink(copied);
  }
  AppendLog(kClipboardLogPrefix + t);
  Text candidate = "a" + t;
  if (LastLinkMarker != candidate) RecognizeShareLink(candidate, copied);
  return true;
}

Text HelpText() {
  const Text link = Text(kShareOrigin) + "/s/" + kHelpExampleShareId;
  const Text code = kHelpExampleCode;
  return Text("服务器好像不够稳定了，且用且珍惜！直接复制别人分享的地址粘贴进来就行了") + "\r\n" +
         "链接:" + link + " 提取码:" + code + " 复制这段内容后打开百度网盘手机App，操作更方便哦" +
         "\r\n" + "链接：" + link + " 提取码：" + code + "\r\n" + link + "#" + code + "\r\n" +
         "支持‘提取码’为‘密码’！";
}

void OnWindowCreated() { SetContent(Desktop(), Control::编辑框2, HelpText()); }

void OnBrowserHosted() { Desktop().StartClipboardListener(); }

void OnWindowShown() { Desktop().SetTrayIcon(true, kFirstTooltip); }

void OnIdmButtonClicked() { Desktop().OpenUrl(QV_DOWNLOAD_PAGE_URL); }

void OnProgramExit() {
  // Swapped with a fresh value so the storage is given back, not only emptied.
  Text().swap(LastLinkMarker);
  ResetIntakes();
}

void ResetIntakes() {
  linkIntake = {};
  clipboardExamination = {};
}

}  // namespace qv
