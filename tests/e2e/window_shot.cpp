// Takes a picture of Quorvex's main window as the screen shows it, frame included,
// once its drawing has settled, then ends the program from its tray icon. Given a
// text, it first copies that to the clipboard, as a user copies a share link, and
// waits for the result to show in the browser box.
//   window_shot.exe OUT.bmp [COPIED-TEXT]
// Run in a virtual desktop, where Wine draws the frames itself.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ui/window_ids.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // bottom-up rows of BGR, each padded to 4 bytes
};

Picture Capture(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  Picture picture;
  picture.width = frame.right - frame.left;
  picture.height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, picture.width, picture.height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, screen, frame.left, frame.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const int stride = (picture.width * 3 + 3) & ~3;
  picture.pixels.resize(static_cast<size_t>(stride) * static_cast<size_t>(picture.height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(picture.height), picture.pixels.data(), &info,
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

bool WriteBmp(const wchar_t* path, const Picture& picture) {
  FILE* file = _wfopen(path, L"wb");
  if (!file) return false;
  BITMAPFILEHEADER head{};
  BITMAPINFOHEADER info{};
  head.bfType = 0x4D42;  // "BM"
  head.bfOffBits = sizeof head + sizeof info;
  head.bfSize = head.bfOffBits + static_cast<DWORD>(picture.pixels.size());
  info.biSize = sizeof info;
  info.biWidth = picture.width;
  info.biHeight = picture.height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const bool written = fwrite(&head, sizeof head, 1, file) == 1 &&
                       fwrite(&info, sizeof info, 1, file) == 1 &&
                       fwrite(picture.pixels.data(), 1, picture.pixels.size(), file) ==
                           picture.pixels.size();
  return fclose(file) == 0 && written;
}

bool CopyText(const wchar_t* text) {
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  std::memcpy(GlobalLock(memory), text, bytes);
  GlobalUnlock(memory);
  for (int i = 0; i < 50; ++i) {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      CloseClipboard();
      if (!set) GlobalFree(memory);
      return set;
    }
    Sleep(100);
  }
  GlobalFree(memory);
  return false;
}

// The browser box shows something: the control's page, or the result view holding
// a link.
bool ResultShown(HWND window) {
  HWND view = FindWindowExW(GetDlgItem(window, qv::kId超文本浏览框1), nullptr, WC_LINK, nullptr);
  wchar_t text[8] = {};
  DWORD_PTR length = 0;
  return view && SendMessageTimeoutW(view, WM_GETTEXT, std::size(text),
                                     reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 2000, &length) &&
         length > 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: window_shot OUT.bmp [COPIED-TEXT]\n", stderr);
    return 2;
  }
  HWND window = nullptr;
  for (int i = 0; i < 600 && !(window && IsWindowVisible(window)); ++i) {
    Sleep(100);
    window = FindWindowW(qv::kMainWindowClass, nullptr);
  }
  if (!window) {
    std::fputs("the main window did not show\n", stderr);
    return 1;
  }
  if (argc == 3) {
    Sleep(1000);  // the program joins the clipboard chain once its window is up
    if (!CopyText(argv[2])) {
      std::fputs("cannot copy the text\n", stderr);
      return 1;
    }
    int i = 0;
    for (; i < 300 && !ResultShown(window); ++i) Sleep(100);
    if (i == 300) std::fputs("no result showed in the browser box\n", stderr);
  }
  // The window is done drawing once the picture stays the same for a while.
  Picture last = Capture(window);
  for (int i = 0, same = 0; i < 100 && same < 3; ++i) {
    Sleep(200);
    Picture next = Capture(window);
    same = next.pixels == last.pixels ? same + 1 : 0;
    last = std::move(next);
  }
  const bool written = WriteBmp(argv[1], last);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  PostMessageW(window, qv::kTrayCallbackMessage, qv::kTrayIconId, WM_RBUTTONUP);
  if (process) {
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
  if (!written) {
    std::fputs("cannot write the picture\n", stderr);
    return 1;
  }
  return 0;
}
