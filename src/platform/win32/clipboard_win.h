// The clipboard as text. Each call opens and closes the clipboard itself; the text
// travels as CF_UNICODETEXT so it reads right in any ANSI code page.
#pragma once

#include <optional>

#include "platform/win32/windows_include.h"
#include "text/text.h"

namespace qv::win {

// Another process may hold the clipboard for a moment: a few short retries.
[[nodiscard]] bool OpenClipboardRetrying(HWND owner);

[[nodiscard]] bool ClipboardHasText();
// One OpenClipboard, no retry: nullopt when another program holds the clipboard,
// empty when it holds no text. The caller retries later, without blocking its thread.
[[nodiscard]] std::optional<Text> GetClipboardText(HWND owner);
// owner becomes the clipboard's owner; EmptyClipboard with a null owner would make
// SetClipboardData fail.
bool SetClipboardText(HWND owner, const Text& text);
bool ClearClipboard(HWND owner);

}  // namespace qv::win
