// The window's one notification-area icon, drawn from the TrayIconImage resource.
#pragma once

#include "platform/win32/windows_include.h"

#include <shellapi.h>

#include <cstddef>
#include <string_view>

#include "platform/win32/handle.h"
#include "text/text.h"

namespace qv::win {

inline constexpr int kTooltipLimit = 62;

// The tooltip's first 62 bytes; a double-byte character that would be cut in half
// is left out.                    CutTooltip(61 x "a" + "图") == 61 x "a"
[[nodiscard]] Text CutTooltip(std::string_view tooltip);

// An icon from the bytes of an ICO file (its first image), at its own size when
// size is 0; none when the bytes are not an ICO file.
[[nodiscard]] IconHandle IconFromIcoFile(const unsigned char* bytes, std::size_t length,
                                         int size = 0);
// The ICO file of the resource TrayIconImage (RCDATA) in the module; null and 0
// when the module has none.
[[nodiscard]] std::basic_string_view<unsigned char> TrayIconImageBytes(HMODULE module = nullptr);
// At its own size when size is 0.
[[nodiscard]] IconHandle LoadTrayIconImage(HMODULE module = nullptr, int size = 0);

class TrayIcon {
 public:
  // How the icon reaches the shell; tests put a recorder here.
  using NotifyFunction = BOOL(WINAPI*)(DWORD action, PNOTIFYICONDATAW data);

  TrayIcon(UINT id, UINT callbackMessage, NotifyFunction notify = &::Shell_NotifyIconW)
      : id_(id), callbackMessage_(callbackMessage), notify_(notify) {}
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void SetWindow(HWND window) { window_ = window; }
  // Adds the icon, or replaces image and tooltip of the one there; a fresh image
  // each time, the previous one destroyed once the shell has let go of it. An icon
  // added is switched to NOTIFYICON_VERSION_4 callbacks.
  bool Set(const Text& tooltip);
  bool Remove();
  // Whether the shell took the icon the last time it was told.
  [[nodiscard]] bool Shown() const { return shown_; }
  [[nodiscard]] const Text& Tooltip() const { return tooltip_; }
  // The tooltip as last handed to the shell.
  [[nodiscard]] const Text& ShellTooltip() const { return shellTooltip_; }
  // Puts the icon back with its current tooltip after Explorer restarts (the
  // "TaskbarCreated" broadcast). Nothing when the program has no icon.
  bool Restore();

 private:
  bool Notify(DWORD action, HICON icon, const Text& tooltip);
  bool SetVersion();
  // Tells the shell with `first`, then with `fallback` when it refuses.
  bool Place(DWORD first, DWORD fallback);

  HWND window_ = nullptr;
  UINT id_;
  UINT callbackMessage_;
  NotifyFunction notify_;
  bool wanted_ = false;  // Set since the last Remove
  bool shown_ = false;
  Text tooltip_;
  Text shellTooltip_;
  IconHandle icon_;
};

}  // namespace qv::win
