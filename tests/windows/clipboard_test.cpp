// The clipboard as text and the clipboard listener, on the real clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/win32/clipboard_win.h"
#include "platform/win32/desktop_win.h"
#include "platform/win32/handle.h"
#include "test_window.h"
#include "ui/window_ids.h"

namespace qv::wintest {
namespace {

// What another program would do: put one format on the clipboard.
void PutForeign(HWND owner, UINT format, const void* bytes, std::size_t size) {
  ASSERT_TRUE(::OpenClipboard(owner));
  ::EmptyClipboard();
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(::GlobalLock(memory), bytes, size);
  ::GlobalUnlock(memory);
  ::SetClipboardData(format, memory);
  ::CloseClipboard();
}

std::wstring ReadUnicode(HWND owner) {
  if (!::OpenClipboard(owner)) return L"<not opened>";
  std::wstring text;
  if (HGLOBAL memory = ::GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(::GlobalLock(memory));
    ::GlobalUnlock(memory);
  }
  ::CloseClipboard();
  return text;
}

class ClipboardTest : public ::testing::Test {
 protected:
  ClipboardTest() {
    desktop.Attach(Control::主窗口, window.Handle());
    desktop.onClipboardNotification = [this] { ++notifications; };
  }
  ~ClipboardTest() override { desktop.StopClipboardListener(); }

  win::WindowsDesktop desktop{kTrayIconId, kTrayCallbackMessage};
  TestWindow window;
  int notifications = 0;
};

struct Sample {
  Text text;  // code page 936 bytes
  const wchar_t* wide;
};
const Sample kSamples[] = {
    {"链接:https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA 提取码:k7qe",
     L"链接:https://pan.baidu.com/s/1Wd7-kQe2RtYp9LmNb4XsA 提取码:k7qe"},
    {"plain ascii", L"plain ascii"},
    {"两行\r\n第二行：全角", L"两行\r\n第二行：全角"},
    {"‘提取码’为‘密码’！", L"‘提取码’为‘密码’！"},
};

TEST_F(ClipboardTest, ARoundTripKeepsChineseTextAsUnicode) {
  for (const Sample& sample : kSamples) {
    desktop.SetClipboardText(sample.text);
    EXPECT_TRUE(desktop.ClipboardHasText());
    // Stored as UTF-16 for every other program, whatever the ANSI code page.
    EXPECT_EQ(ReadUnicode(window.Handle()), sample.wide) << sample.text;
    EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>(sample.text));
  }
}

TEST_F(ClipboardTest, UnicodeTextFromAnotherProgramReadsAs936) {
  for (const Sample& sample : kSamples) {
    PutForeign(window.Handle(), CF_UNICODETEXT, sample.wide,
               (std::wcslen(sample.wide) + 1) * sizeof(wchar_t));
    EXPECT_TRUE(desktop.ClipboardHasText());
    EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>(sample.text));
  }
  // Characters that 936 lacks become "?"; the text stops at a zero.
  const wchar_t thai[] = L"a\u0E01b";
  PutForeign(window.Handle(), CF_UNICODETEXT, thai, sizeof thai);
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>("a?b"));
  const wchar_t withZero[] = L"ab\0cd";
  PutForeign(window.Handle(), CF_UNICODETEXT, withZero, sizeof withZero);
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>("ab"));
}

TEST_F(ClipboardTest, AnsiTextFromAnotherProgramIsText) {
  const char ansi[] = "https://pan.baidu.com/s/1abc#k7qe";
  PutForeign(window.Handle(), CF_TEXT, ansi, sizeof ansi);
  EXPECT_TRUE(desktop.ClipboardHasText());
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>(ansi));
}

TEST_F(ClipboardTest, ClearingLeavesNoText) {
  desktop.SetClipboardText("something");
  desktop.ClearClipboard();
  EXPECT_FALSE(desktop.ClipboardHasText());
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>(""));
}

// Another thread holds the clipboard open until told to let go.
DWORD WINAPI HoldClipboard(void* parameter) {
  HANDLE* events = static_cast<HANDLE*>(parameter);
  bool opened = ::OpenClipboard(nullptr);
  ::SetEvent(events[0]);
  ::WaitForSingleObject(events[1], INFINITE);
  if (opened) ::CloseClipboard();
  return opened ? 0 : 1;
}

TEST_F(ClipboardTest, AClipboardHeldElsewhereIsUnreadableAtOnce) {
  desktop.SetClipboardText("held text");
  win::KernelHandle opened(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  win::KernelHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE events[] = {opened.Get(), release.Get()};
  win::KernelHandle holder(::CreateThread(nullptr, 0, &HoldClipboard, events, 0, nullptr));
  ::WaitForSingleObject(opened.Get(), INFINITE);
  EXPECT_EQ(desktop.GetClipboardText(), std::nullopt);
  ::SetEvent(release.Get());
  ::WaitForSingleObject(holder.Get(), INFINITE);
  DWORD code = 1;
  ::GetExitCodeThread(holder.Get(), &code);
  EXPECT_EQ(code, 0u) << "the other thread could not open the clipboard";
  EXPECT_EQ(desktop.GetClipboardText(), std::optional<Text>("held text"));
}

bool PumpUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 200 && !condition(); ++i) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
  }
  return condition();
}

TEST_F(ClipboardTest, OurOwnWriteNotifiesFromTheLoopNotInsideTheWrite) {
  desktop.StartClipboardListener();
  Pump();
  notifications = 0;
  desktop.SetClipboardText("write-back");
  EXPECT_EQ(notifications, 0) << "notified inside the write";
  ASSERT_TRUE(PumpUntil([&] { return notifications == 1; }));
  desktop.ClearClipboard();
  ASSERT_TRUE(PumpUntil([&] { return notifications == 2; }));
}

// Viewers of the old chain and our listener hear of the same change, each from the
// system: ours is not in the chain, so it can neither delay nor break it.
TEST_F(ClipboardTest, ViewersInTheChainAreNotifiedBesideTheListener) {
  TestWindow earlier;
  HWND afterEarlier = ::SetClipboardViewer(earlier.Handle());
  Pump();
  desktop.StartClipboardListener();
  Pump();
  EXPECT_EQ(::GetClipboardViewer(), earlier.Handle()) << "the listener joined the chain";
  earlier.received.clear();
  notifications = 0;

  desktop.SetClipboardText("for everyone");
  ASSERT_TRUE(PumpUntil([&] { return notifications == 1 && earlier.Count(WM_DRAWCLIPBOARD) == 1; }));

  desktop.StopClipboardListener();
  desktop.SetClipboardText("after stopping");
  ASSERT_TRUE(PumpUntil([&] { return earlier.Count(WM_DRAWCLIPBOARD) == 2; }));
  Pump();
  EXPECT_EQ(notifications, 1);
  ::ChangeClipboardChain(earlier.Handle(), afterEarlier);
}

}  // namespace
}  // namespace qv::wintest
