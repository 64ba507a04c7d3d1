// The window's one notification-area icon, drawn from the TrayIconImage resource.
#pragma once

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
[[nodiscard]] IconHandle LoadTrayIconImage(HMODULE module = nullptr);

class TrayIcon {
 public:
  TrayIcon(UINT id, UINT callbackMessage) : id_(id), callbackMessage_(callbackMessage) {}
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void SetWindow(HWND window) { window_ = window; }
  // Adds the icon, or replaces image and tooltip of the one there; a fresh image
  // each time, the previous one destroyed once the shell has let go of it.
  bool Set(const Text& tooltip);
  bool Remove();
  [[nodiscard]] bool Shown() const { return shown_; }
  // The tooltip as last handed to the shell.
  [[nodiscard]] const Text& ShellTooltip() const { return shellTooltip_; }
  // Puts the icon back after Explorer restarts (the "TaskbarCreated" broadcast).
  bool Restore();

 private:
  bool Notify(DWORD action, HICON icon, const Text& tooltip);

  HWND window_ = nullptr;
  UINT id_;
  UINT callbackMessage_;
  bool shown_ = false;
  Text tooltip_;
  Text shellTooltip_;
  IconHandle icon_;
};

}  // namespace qv::win
