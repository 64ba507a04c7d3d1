// The tooltip limit, the TrayIconImage resource, and the icon on a real window and its
// way back after the shell restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/desktop_win.h"
#include "platform/win32/tray_icon_win.h"
#include "platform/win32/wide_text_win.h"
#include "test_window.h"
#include "ui/constants.h"
#include "ui/handlers.h"
#include "ui/main_window_win.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

Text Repeat(const Text& piece, int times) {
  Text out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(CutTooltip, KeepsAtMost62BytesAndNoHalfCharacter) {
  struct Row {
    Text tooltip;
    Text expected;
  };
  const Text a61(61, 'a');
  const Text a62(62, 'a');
  const Text a60(60, 'a');
  const Row rows[] = {
      {"", ""},
      {kFirstTooltip, kFirstTooltip},
      {kHiddenTooltip, kHiddenTooltip},
      {a62, a62},
      {a62 + "b", a62},
      {a60 + "图", a60 + "图"},
      // The character would need bytes 62 and 63: it is left out whole.
      {a61 + "图标", a61},
      // 32 double-byte characters: the first 31 fit.
      {Repeat("图标", 16), Repeat("图标", 15) + "图"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(win::CutTooltip(row.tooltip), row.expected) << row.tooltip;
  }
}

TEST(TrayIconImage, IsOne128PixelImageAt32BitsInAnIcoFile) {
  std::basic_string_view<unsigned char> ico = win::TrayIconImageBytes();
  // The header and its one directory entry, then the image where the entry says.
  ASSERT_GE(ico.size(), 22u);
  auto word = [&](std::size_t at) { return ico[at] | ico[at + 1] << 8; };
  auto dword = [&](std::size_t at) { return static_cast<std::size_t>(word(at) | word(at + 2) << 16); };
  EXPECT_EQ(word(0), 0);
  EXPECT_EQ(word(2), 1);  // icon, not cursor
  EXPECT_EQ(word(4), 1);  // one image
  EXPECT_EQ(ico[6], 128);
  EXPECT_EQ(ico[7], 128);
  EXPECT_EQ(word(12), 32);
  EXPECT_EQ(dword(18), 22u) << "the image follows the directory";
  EXPECT_EQ(dword(18) + dword(14), ico.size()) << "the image ends the file";

  win::IconHandle icon = win::LoadTrayIconImage();
  ASSERT_TRUE(icon);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(icon.Get(), &info));
  BITMAP color{};
  ::GetObjectW(info.hbmColor, sizeof color, &color);
  EXPECT_EQ(color.bmWidth, 128);
  EXPECT_EQ(color.bmHeight, 128);
  EXPECT_EQ(color.bmBitsPixel, 32);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
}

TEST(IconFromIcoFile, RefusesWhatIsNotAnIcoFile) {
  std::basic_string_view<unsigned char> good = win::TrayIconImageBytes();
  ASSERT_FALSE(good.empty());
  std::basic_string<unsigned char> cursor(good), offsetPastEnd(good), sizePastEnd(good);
  cursor[2] = 2;
  offsetPastEnd[18] = 0xFF, offsetPastEnd[19] = 0xFF;
  sizePastEnd[14] = 0xFF, sizePastEnd[15] = 0xFF;
  struct Row {
    const char* what;
    std::basic_string_view<unsigned char> bytes;
  };
  const Row rows[] = {
      {"empty", {}},
      {"header only", good.substr(0, 6)},
      {"cursor", cursor},
      {"image offset past the end", offsetPastEnd},
      {"image size past the end", sizePastEnd},
      {"image cut short", good.substr(0, good.size() - 100)},
  };
  for (const Row& row : rows) {
    EXPECT_FALSE(win::IconFromIcoFile(row.bytes.data(), row.bytes.size())) << row.what;
  }
  EXPECT_TRUE(win::IconFromIcoFile(good.data(), good.size()));
}

TEST(TrayIcon, IsAddedReplacedAndRemovedOnARealWindow) {
  TestWindow window;
  win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage);
  tray.SetWindow(window.Handle());
  EXPECT_FALSE(tray.Remove()) << "nothing to remove yet";
  EXPECT_TRUE(tray.Set(kFirstTooltip));
  EXPECT_TRUE(tray.Shown());
  EXPECT_TRUE(tray.Set(kHiddenTooltip));
  EXPECT_TRUE(tray.Remove());
  EXPECT_FALSE(tray.Shown());
  EXPECT_FALSE(tray.Remove());
  EXPECT_TRUE(tray.Set(kHiddenTooltip)) << "added again after removal";
}

// A call about the owner's icon that names nothing but the icon.
bool BareIconCall(DWORD message, HWND owner) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = kTrayIconId;
  return ::Shell_NotifyIconW(message, &data) != FALSE;
}

// Whether the shell holds the icon: a modification that changes nothing succeeds
// only for an icon it knows.
bool ShellHasIcon(HWND owner) { return BareIconCall(NIM_MODIFY, owner); }

bool DeleteBehindItsBack(HWND owner) { return BareIconCall(NIM_DELETE, owner); }

TEST(TrayIconRestore, PutsTheIconBackWhetherTheShellLostItOrStillHasIt) {
  TestWindow window;
  win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage);
  tray.SetWindow(window.Handle());
  EXPECT_FALSE(tray.Restore()) << "no icon to restore before the first Set";
  EXPECT_FALSE(ShellHasIcon(window.Handle()));

  ASSERT_TRUE(tray.Set(kFirstTooltip));
  // The shell refuses a second add of an icon it holds: a plain re-add would fail.
  NOTIFYICONDATAW again{};
  again.cbSize = sizeof again;
  again.hWnd = window.Handle();
  again.uID = kTrayIconId;
  EXPECT_FALSE(::Shell_NotifyIconW(NIM_ADD, &again)) << "the shell took a duplicate add";

  EXPECT_TRUE(tray.Restore()) << "the shell still had it";
  EXPECT_TRUE(ShellHasIcon(window.Handle()));

  ASSERT_TRUE(DeleteBehindItsBack(window.Handle()));
  ASSERT_FALSE(ShellHasIcon(window.Handle()));
  EXPECT_TRUE(tray.Restore()) << "the shell had lost it";
  EXPECT_TRUE(tray.Shown());
  EXPECT_TRUE(ShellHasIcon(window.Handle()));

  // A shell that lost the icon without a broadcast: the next tooltip still arrives.
  ASSERT_TRUE(DeleteBehindItsBack(window.Handle()));
  EXPECT_TRUE(tray.Set(kHiddenTooltip));
  EXPECT_TRUE(ShellHasIcon(window.Handle()));

  EXPECT_TRUE(tray.Remove());
  EXPECT_FALSE(ShellHasIcon(window.Handle()));
  EXPECT_FALSE(tray.Restore()) << "a removed icon stays removed";
  EXPECT_FALSE(ShellHasIcon(window.Handle()));
}

// What reaches the shell, from a recorder in Shell_NotifyIconW's place that answers
// from a script: the shapes of the calls that the real shell cannot show.
struct ShellCall {
  DWORD action;
  std::wstring tooltip;
  bool operator==(const ShellCall&) const = default;
};

struct ShellRecorder {
  static inline const HWND kOwner = reinterpret_cast<HWND>(0x1234);
  static inline std::vector<ShellCall> calls;
  static inline std::deque<BOOL> answers;  // TRUE once they run out
  static inline std::vector<std::string> faults;

  static BOOL WINAPI Notify(DWORD action, PNOTIFYICONDATAW data) {
    const bool bare = action == NIM_DELETE || action == NIM_SETVERSION;
    const UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    if (data->cbSize != sizeof *data || data->uID != kTrayIconId ||
        data->hWnd != kOwner) {
      faults.push_back("size, id or window");
    }
    if (!bare && (data->uFlags != flags || data->uCallbackMessage != kTrayCallbackMessage ||
                  data->hIcon == nullptr)) {
      faults.push_back("flags, callback or icon");
    }
    // https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shell_notifyiconw
    // NIM_SETVERSION takes the version from uVersion.
    if (action == NIM_SETVERSION && data->uVersion != NOTIFYICON_VERSION_4) {
      faults.push_back("version");
    }
    calls.push_back({action, bare ? L"" : data->szTip});
    if (answers.empty()) return TRUE;
    const BOOL answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

TEST(TrayIconRestore, TellsTheShellAddFirstThenModifyWithTheCurrentTooltip) {
  const std::wstring first = win::ToUtf16(kFirstTooltip);
  const std::wstring hidden = win::ToUtf16(kHiddenTooltip);
  using Step = std::function<bool(win::TrayIcon&)>;
  const Step set = [](win::TrayIcon& t) { return t.Set(kFirstTooltip); };
  const Step setHidden = [](win::TrayIcon& t) { return t.Set(kHiddenTooltip); };
  const Step restore = [](win::TrayIcon& t) { return t.Restore(); };
  const Step remove = [](win::TrayIcon& t) { return t.Remove(); };
  struct Row {
    const char* what;
    std::vector<Step> before;  // run with the shell saying yes
    std::deque<BOOL> answers;  // the shell's answers to the step under test
    Step step;
    std::vector<ShellCall> expected;
    bool result;
    bool shown;
  };
  const Row rows[] = {
      // An icon added afresh gets the version again: the shell forgot it with the icon.
      {"a restarted shell takes the add", {set}, {TRUE}, restore,
       {{NIM_ADD, first}, {NIM_SETVERSION, L""}}, true, true},
      {"a shell that still has the icon is told to modify",
       {set},
       {FALSE, TRUE},
       restore,
       {{NIM_ADD, first}, {NIM_MODIFY, first}},
       true,
       true},
      {"the current tooltip, not the first",
       {set, setHidden},
       {FALSE, TRUE},
       restore,
       {{NIM_ADD, hidden}, {NIM_MODIFY, hidden}},
       true,
       true},
      {"a shell that takes neither", {set}, {FALSE, FALSE}, restore,
       {{NIM_ADD, first}, {NIM_MODIFY, first}}, false, false},
      {"nothing after Remove", {set, remove}, {}, restore, {}, false, false},
      {"nothing before the first Set", {}, {}, restore, {}, false, false},
      {"a shell that lost the icon gets it added on the next Set",
       {set},
       {FALSE, TRUE},
       setHidden,
       {{NIM_MODIFY, hidden}, {NIM_ADD, hidden}, {NIM_SETVERSION, L""}},
       true,
       true},
      {"an icon the shell still knows from before is modified on the first Set",
       {},
       {FALSE, TRUE},
       set,
       {{NIM_ADD, first}, {NIM_MODIFY, first}},
       true,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ShellRecorder::faults.clear();
    ShellRecorder::answers.clear();
    {
      win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage, &ShellRecorder::Notify);
      tray.SetWindow(ShellRecorder::kOwner);
      for (const Step& step : row.before) step(tray);
      ShellRecorder::calls.clear();
      ShellRecorder::answers = row.answers;
      EXPECT_EQ(row.step(tray), row.result);
      EXPECT_EQ(ShellRecorder::calls, row.expected);
      EXPECT_EQ(tray.Shown(), row.shown);
    }
    EXPECT_EQ(ShellRecorder::faults, std::vector<std::string>{});
  }
}

// The shell was not there when the program started (the broadcast comes once it is):
// the icon that the first Set could not place arrives with the broadcast.
TEST(TrayIconRestore, PlacesAnIconThatNoShellTookAtStart) {
  ShellRecorder::answers = {FALSE, FALSE};
  win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage, &ShellRecorder::Notify);
  tray.SetWindow(ShellRecorder::kOwner);
  EXPECT_FALSE(tray.Set(kFirstTooltip));
  EXPECT_FALSE(tray.Shown());
  ShellRecorder::calls.clear();
  EXPECT_TRUE(tray.Restore());
  EXPECT_TRUE(tray.Shown());
  EXPECT_EQ(ShellRecorder::calls,
            (std::vector<ShellCall>{{NIM_ADD, win::ToUtf16(kFirstTooltip)}, {NIM_SETVERSION, L""}}));
}

TEST(TrayIcon, AsksForVersion4OnceAnAddIsTakenAndKeepsTheIconWhenRefused) {
  const std::wstring first = win::ToUtf16(kFirstTooltip);
  ShellRecorder::faults.clear();
  ShellRecorder::calls.clear();
  // An older shell refuses the version; the icon stays, with the old callbacks.
  ShellRecorder::answers = {TRUE, FALSE};
  {
    win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage, &ShellRecorder::Notify);
    tray.SetWindow(ShellRecorder::kOwner);
    EXPECT_TRUE(tray.Set(kFirstTooltip));
    EXPECT_TRUE(tray.Shown());
    EXPECT_TRUE(tray.Set(kFirstTooltip));
  }
  EXPECT_EQ(ShellRecorder::calls,
            (std::vector<ShellCall>{
                {NIM_ADD, first}, {NIM_SETVERSION, L""}, {NIM_MODIFY, first}, {NIM_DELETE, L""}}));
  EXPECT_EQ(ShellRecorder::faults, std::vector<std::string>{});
}

// The notification area's windows for icons: Wine's shell keeps each icon in a child
// window of its own.
std::vector<HWND> ShellIconWindows() {
  std::vector<HWND> icons;
  for (HWND tray = ::FindWindowExW(nullptr, nullptr, nullptr, L"Wine System Tray"); tray;
       tray = ::FindWindowExW(nullptr, tray, nullptr, L"Wine System Tray")) {
    for (HWND icon = ::FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr); icon;
         icon = ::FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr)) {
      icons.push_back(icon);
    }
  }
  return icons;
}

// What the real shell sends for a click on the icon, once the version is set: each
// click maps to one event, and in version 4's form (the id in the high word).
TEST(TrayIcon, TheShellsCallbacksForAClickActOnce) {
  TestWindow window;
  const std::vector<HWND> before = ShellIconWindows();
  win::TrayIcon tray(kTrayIconId, kTrayCallbackMessage);
  tray.SetWindow(window.Handle());
  ASSERT_TRUE(tray.Set(kFirstTooltip));
  HWND icon = nullptr;
  for (int i = 0; i < 100 && icon == nullptr; ++i) {
    for (HWND candidate : ShellIconWindows()) {
      if (std::find(before.begin(), before.end(), candidate) == before.end()) icon = candidate;
    }
    if (icon == nullptr) ::Sleep(50);
  }
  if (icon == nullptr) GTEST_SKIP() << "no window of Wine's shell for the icon: not under Wine";

  const auto clickAndCollect = [&](UINT down, UINT up, WPARAM keys) {
    window.appParams.clear();
    ::PostMessageW(icon, down, keys, MAKELPARAM(4, 4));
    ::PostMessageW(icon, up, 0, MAKELPARAM(4, 4));
    std::vector<int> events;
    std::vector<UINT> seen;
    // The shell tells the owner with notify messages: they arrive while pumping.
    for (int i = 0; i < 100; ++i) {
      Pump();
      for (LPARAM lParam : window.appParams) {
        seen.push_back(LOWORD(lParam));
        EXPECT_EQ(HIWORD(lParam), kTrayIconId) << "not in version 4's form: " << LOWORD(lParam);
        if (int code = ui::TrayEventCode(lParam); code != 0) events.push_back(code);
      }
      window.appParams.clear();
      if (std::find(seen.begin(), seen.end(), up == WM_LBUTTONUP ? NIN_SELECT : WM_CONTEXTMENU) !=
          seen.end()) {
        break;
      }
      ::Sleep(50);
    }
    return events;
  };
  EXPECT_EQ(clickAndCollect(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON), std::vector<int>{kTrayLeftUp});
  EXPECT_EQ(clickAndCollect(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON), std::vector<int>{kTrayRightUp});
}

// The shell's callbacks as the documentation describes them for each version:
// https://learn.microsoft.com/windows/win32/api/shellapi/ns-shellapi-notifyicondataw
TEST(TrayEventCode, ActsOnceAClickWhateverVersionTheShellSpeaks) {
  const auto v4 = [](UINT event) { return static_cast<LPARAM>(MAKELPARAM(event, kTrayIconId)); };
  struct Row {
    const char* what;
    LPARAM lParam;
    int expected;
  };
  const Row rows[] = {
      {"version 4: a click's selection", v4(NIN_SELECT), kTrayLeftUp},
      {"version 4: Enter or Space on the selected icon", v4(NIN_KEYSELECT), kTrayLeftUp},
      // The click is acted on through NIN_SELECT, which follows it.
      {"version 4: left button up", v4(WM_LBUTTONUP), 0},
      {"version 4: double click", v4(WM_LBUTTONDBLCLK), kTrayLeftDoubleClick},
      // Both come for one right click; the program ends on the menu request alone,
      // which the menu key on the selected icon sends too.
      {"version 4: right button up", v4(WM_RBUTTONUP), 0},
      {"version 4: context menu", v4(WM_CONTEXTMENU), kTrayRightUp},
      {"version 4: mouse move", v4(WM_MOUSEMOVE), 0},
      {"version 4: left button down", v4(WM_LBUTTONDOWN), 0},
      {"version 4: right button down", v4(WM_RBUTTONDOWN), 0},
      {"version 4: balloon shown", v4(NIN_BALLOONSHOW), 0},
      {"version 4: popup opened", v4(NIN_POPUPOPEN), 0},
      {"a shell without the version: left button up", WM_LBUTTONUP, kTrayLeftUp},
      {"a shell without the version: double click", WM_LBUTTONDBLCLK, kTrayLeftDoubleClick},
      {"a shell without the version: right button up", WM_RBUTTONUP, kTrayRightUp},
      {"a shell without the version: right button down", WM_RBUTTONDOWN, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ui::TrayEventCode(row.lParam), row.expected) << row.what;
  }
}

}  // namespace
}  // namespace qv::wintest
