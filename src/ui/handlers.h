// The window's event handlers whose logic only calls desktop services: the link
// box's intake, the tray, the close protocol and the clipboard monitor's examination.
#pragma once

#include "text/text.h"

namespace qv {

// Outer spaces trimmed, then every space removed, "：" to ":", "密码" to "提取码".
[[nodiscard]] Text NormalizeTypedLink(std::string_view text);
// 编辑框1's content changed. A change of one character (a key typed or deleted) is
// taken once typing rests for kTypingRestMs, or at Enter; any other change (a paste,
// a drop, a text set whole) at once. Taking it logs the normalised text and hands it,
// with the box's text as typed, to the recognizer; a text equal to LastLinkMarker is
// only logged. A failure taken at rest goes to the log alone: its box comes at Enter.
void OnLinkTextChanged();
// Enter pressed in 编辑框1: takes what typing left there now, with its message box.
void OnLinkBoxEnter();
// Whether `after` is `before` with one character (code page 936) put in or taken out
// anywhere: what one key makes of the text.
//   IsOneKeyEdit("https:/", "https://") == true, IsOneKeyEdit("", "ab") == false
[[nodiscard]] bool IsOneKeyEdit(std::string_view before, std::string_view after);

// A mouse action on the tray icon, by its code (ui/constants.h).
void OnTrayEvent(int code);
// Hides the window to the tray; answers no.
[[nodiscard]] bool OnUserCloseQuery();
// Stops listening to the clipboard; answers yes.
[[nodiscard]] bool OnCloseQuery();
// The session ends for sure (WM_ENDSESSION with TRUE): stops listening to the
// clipboard. A session end that was cancelled calls nothing and the program watches on.
void OnSessionEnding();
void OnWindowDestroying();

// A clipboard change reached the window (WM_CLIPBOARDUPDATE). Only starts a timer of
// 0 ms, so that the examination runs from the message loop, never inside the
// notification. The examination does nothing while 选择框1 is unticked; a clipboard
// that another program holds open is tried again every kClipboardRetryMs for up to
// kClipboardRetryLimitMs, then logged as unread. A newer change takes the place of
// one not yet examined.
void OnClipboardNotification();
// Examines the clipboard after a change: a text that holds kShareOrigin + "/s" once
// normalised, or in which ParseShareLink finds a link, is logged normalised and
// recognised unless LastLinkMarker equals "a" + the normalised text. Anything else
// leaves the log alone. The clipboard is never written. False when the clipboard
// could not be opened, and nothing was examined.
bool OnClipboardChanged();
// Line breaks and spaces removed, "密码" to "提取码", "：" to ":".
[[nodiscard]] Text NormalizeClipboardLink(std::string_view text);
// False only when NormalizeClipboardLink(text) cannot hold kShareOrigin + "/s": the
// bytes after the origin's colon do not stand in the text in order with only spaces
// and line breaks between them. Linear in the text, and builds no normalised copy.
[[nodiscard]] bool MayHoldCopiedLink(std::string_view text);

// Fills the help box, before the window shows.
void OnWindowCreated();
// Joins the clipboard-viewer chain once the browser box has its control (or has
// failed to get one): a copy examined earlier would find no document to write to.
void OnBrowserHosted();
// Installs the tray icon once the window shows: loading the shell for it costs about
// as much as the whole window.
void OnWindowShown();

// The help box's five lines joined by "\r\n", no line break after the last.
[[nodiscard]] Text HelpText();
// Opens the download manager's page (QV_DOWNLOAD_PAGE_URL) in the default browser.
void OnIdmButtonClicked();
// The exit routine: releases LastLinkMarker and what the intakes remember.
void OnProgramExit();
// Forgets what the intakes remember between events (the link box's last text, their
// pending timers, unstopped): as at start.
void ResetIntakes();

}  // namespace qv
