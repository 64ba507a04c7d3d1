#include "platform/win32/tray_icon_win.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/win32/dpi_win.h"
#include "platform/win32/trace_win.h"
#include "platform/win32/wide_text_win.h"

namespace qv::win {
namespace {

constexpr wchar_t kTrayIconResource[] = L"TrayIconImage";
constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr DWORD kIconFormatVersion = 0x00030000;

std::uint32_t ReadLittleEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

Text CutTooltip(std::string_view tooltip) {
  std::size_t end = 0;
  while (end < tooltip.size()) {
    std::size_t width = static_cast<unsigned char>(tooltip[end]) >= 0x80 ? 2 : 1;
    if (end + width > static_cast<std::size_t>(kTooltipLimit)) break;
    end += width;
  }
  return Text(tooltip.substr(0, std::min(end, tooltip.size())));
}

IconHandle IconFromIcoFile(const unsigned char* bytes, std::size_t length, int size) {
  if (bytes == nullptr || length < kIconDirSize + kIconDirEntrySize) return {};
  if (ReadLittleEndian(bytes, 2) != 0 || ReadLittleEndian(bytes + 2, 2) != 1 ||
      ReadLittleEndian(bytes + 4, 2) == 0) {
    return {};
  }
  // An ICO file's directory entry gives the image's size and file offset; the
  // image itself is what CreateIconFromResourceEx takes, as in an RT_ICON resource.
  const unsigned char* entry = bytes + kIconDirSize;
  std::size_t imageSize = ReadLittleEndian(entry + 8, 4);
  std::size_t imageOffset = ReadLittleEndian(entry + 12, 4);
  if (imageOffset > length || imageSize > length - imageOffset || imageSize == 0) return {};
  return IconHandle(::CreateIconFromResourceEx(const_cast<PBYTE>(bytes + imageOffset),
                                               static_cast<DWORD>(imageSize), TRUE,
                                               kIconFormatVersion, size, size, LR_DEFAULTCOLOR));
}

std::basic_string_view<unsigned char> TrayIconImageBytes(HMODULE module) {
  if (module == nullptr) module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, kTrayIconResource, RT_RCDATA);
  if (found == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const unsigned char*>(data), ::SizeofResource(module, found)};
}

IconHandle LoadTrayIconImage(HMODULE module, int size) {
  std::basic_string_view<unsigned char> ico = TrayIconImageBytes(module);
  return IconFromIcoFile(ico.data(), ico.size(), size);
}

bool TrayIcon::Notify(DWORD action, HICON icon, const Text& tooltip) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = id_;
  if (action != NIM_DELETE) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon;
    std::wstring tip = ToUtf16(CutTooltip(tooltip));
    tip.resize(std::min(tip.size(), std::size(data.szTip) - 1));
    std::copy(tip.begin(), tip.end(), data.szTip);
    shellTooltip_ = FromUtf16(tip);
  }
  const bool done = notify_(action, &data) != FALSE;
  if (!done) {
    TraceFailure(action == NIM_ADD      ? L"Shell_NotifyIconW(NIM_ADD)"
                 : action == NIM_MODIFY ? L"Shell_NotifyIconW(NIM_MODIFY)"
                                        : L"Shell_NotifyIconW(NIM_DELETE)");
  }
  return done;
}

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shell_notifyiconw
// NIM_SETVERSION reads cbSize, hWnd, uID and uVersion only. Without a version the shell
// reports the keyboard's use of the selected icon as right-button messages, which end
// the program; version 4 sends NIN_KEYSELECT and WM_CONTEXTMENU instead.
bool TrayIcon::SetVersion() {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = id_;
  data.uVersion = NOTIFYICON_VERSION_4;
  const bool done = notify_(NIM_SETVERSION, &data) != FALSE;
  if (!done) TraceFailure(L"Shell_NotifyIconW(NIM_SETVERSION)");
  return done;
}

bool TrayIcon::Place(DWORD first, DWORD fallback) {
  // The notification area shows small icons, at the DPI of the window's monitor.
  IconHandle image = LoadTrayIconImage(nullptr, SystemMetricForDpi(SM_CXSMICON, WindowDpi(window_)));
  const bool firstTaken = Notify(first, image.Get(), tooltip_);
  shown_ = firstTaken || Notify(fallback, image.Get(), tooltip_);
  // The version belongs to the icon the shell holds: one added afresh starts at 0.
  if (shown_ && (firstTaken ? first : fallback) == NIM_ADD) SetVersion();
  icon_ = std::move(image);
  return shown_;
}

bool TrayIcon::Set(const Text& tooltip) {
  wanted_ = true;
  tooltip_ = tooltip;
  // A shell that lost the icon without telling refuses the modification; one that
  // still has it refuses a second add.
  return shown_ ? Place(NIM_MODIFY, NIM_ADD) : Place(NIM_ADD, NIM_MODIFY);
}

bool TrayIcon::Remove() {
  if (!wanted_) return false;
  wanted_ = false;
  bool done = Notify(NIM_DELETE, nullptr, {});
  shown_ = false;
  icon_.Reset();
  return done;
}

bool TrayIcon::Restore() {
  if (!wanted_) return false;
  // A restarted shell knows no icon, but the broadcast also comes when it only
  // redraws its taskbar (a resolution or DPI change), and then it refuses the add.
  return Place(NIM_ADD, NIM_MODIFY);
}

}  // namespace qv::win
