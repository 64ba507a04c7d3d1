// The window's event handlers whose logic only calls desktop services: the link
// box's intake, the tray, the close protocol and the clipboard monitor's examination.
#pragma once

#include "text/text.h"

namespace qv {

// Outer spaces trimmed, then every space removed, "：" to ":", "密码" to "提取码".
[[nodiscard]] Text NormalizeTypedLink(std::string_view text);
// 编辑框1's content changed: logs the normalised text and hands it, with the box's
// text as typed, to the recognizer; a text equal to LastLinkMarker is only logged.
void OnLinkTextChanged();
// Left button pressed in 编辑框1: empties it, so a paste that follows stands alone.
void OnLinkBoxMouseDown(int x, int y, int keys);

// A mouse action on the tray icon, by its code (ui/constants.h).
void OnTrayEvent(int code);
// Hides the window to the tray; answers no.
[[nodiscard]] bool OnUserCloseQuery();
// Leaves the clipboard-viewer chain; answers yes.
[[nodiscard]] bool OnCloseQuery();
void OnWindowDestroying();

// A clipboard change reached the window (WM_DRAWCLIPBOARD). Examines the clipboard
// unless 选择框1 is unticked; the window procedure only forwards here.
void OnClipboardNotification();
// Examines the clipboard after a change: a text that holds kShareOrigin + "/s" once
// normalised, or in which ParseShareLink finds a link, is logged normalised and
// recognised unless LastLinkMarker equals "a" + the normalised text. Anything else
// leaves the log alone. The clipboard is never written.
void OnClipboardChanged();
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
// The exit routine: releases LastLinkMarker.
void OnProgramExit();

}  // namespace qv
