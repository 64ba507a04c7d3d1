// The clipboard as text and the clipboard-viewer chain, on the real clipboard.
#include <gtest/gtest.h>

#include <cstring>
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
  ~ClipboardTest() override { desktop.LeaveClipboardChain(); }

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
    EXPECT_EQ(desktop.GetClipboardText(), sample.text);
  }
}

TEST_F(ClipboardTest, UnicodeTextFromAnotherProgramReadsAs936) {
  for (const Sample& sample : kSamples) {
    PutForeign(window.Handle(), CF_UNICODETEXT, sample.wide,
               (std::wcslen(sample.wide) + 1) * sizeof(wchar_t));
    EXPECT_TRUE(desktop.ClipboardHasText());
    EXPECT_EQ(desktop.GetClipboardText(), sample.text);
  }
  // Characters that 936 lacks become "?"; the text stops at a zero.
  const wchar_t thai[] = L"a\u0E01b";
  PutForeign(window.Handle(), CF_UNICODETEXT, thai, sizeof thai);
  EXPECT_EQ(desktop.GetClipboardText(), "a?b");
  const wchar_t withZero[] = L"ab\0cd";
  PutForeign(window.Handle(), CF_UNICODETEXT, withZero, sizeof withZero);
  EXPECT_EQ(desktop.GetClipboardText(), "ab");
}

TEST_F(ClipboardTest, AnsiTextFromAnotherProgramIsText) {
  const char ansi[] = "https://pan.baidu.com/s/1abc#k7qe";
  PutForeign(window.Handle(), CF_TEXT, ansi, sizeof ansi);
  EXPECT_TRUE(desktop.ClipboardHasText());
  EXPECT_EQ(desktop.GetClipboardText(), ansi);
}

TEST_F(ClipboardTest, ClearingLeavesNoText) {
  desktop.SetClipboardText("something");
  desktop.ClearClipboard();
  EXPECT_FALSE(desktop.ClipboardHasText());
  EXPECT_EQ(desktop.GetClipboardText(), "");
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

TEST_F(ClipboardTest, AClipboardHeldElsewhereGivesTheEmptyText) {
  desktop.SetClipboardText("held text");
  win::KernelHandle opened(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  win::KernelHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE events[] = {opened.Get(), release.Get()};
  win::KernelHandle holder(::CreateThread(nullptr, 0, &HoldClipboard, events, 0, nullptr));
  ::WaitForSingleObject(opened.Get(), INFINITE);
  EXPECT_EQ(desktop.GetClipboardText(), "");
  ::SetEvent(release.Get());
  ::WaitForSingleObject(holder.Get(), INFINITE);
  DWORD code = 1;
  ::GetExitCodeThread(holder.Get(), &code);
  EXPECT_EQ(code, 0u) << "the other thread could not open the clipboard";
  EXPECT_EQ(desktop.GetClipboardText(), "held text");
}

TEST_F(ClipboardTest, OurOwnWriteNotifiesBeforeItReturns) {
  // The clipboard chain's notification of our own write is sent, not posted: it
  // arrives before the write returns.
  desktop.JoinClipboardChain();
  Pump();
  notifications = 0;
  desktop.SetClipboardText("write-back");
  EXPECT_EQ(notifications, 1);
  desktop.ClearClipboard();
  EXPECT_EQ(notifications, 2);
  desktop.LeaveClipboardChain();
  desktop.SetClipboardText("after leaving");
  Pump();
  EXPECT_EQ(notifications, 2);
}

TEST_F(ClipboardTest, TheRegistrationsOwnNotificationIsNotExamined) {
  desktop.JoinClipboardChain();
  EXPECT_EQ(notifications, 0);
  // ... but the window's own procedure still gets every message.
  desktop.SetClipboardText("seen by both");
  EXPECT_EQ(notifications, 1);
  EXPECT_GE(window.Count(WM_DRAWCLIPBOARD), 1);
}

TEST_F(ClipboardTest, ViewersBeforeOursKeepBeingNotified) {
  TestWindow earlier;
  HWND afterEarlier = ::SetClipboardViewer(earlier.Handle());
  Pump();
  desktop.JoinClipboardChain();
  Pump();
  earlier.received.clear();

  desktop.SetClipboardText("for everyone");
  Pump();
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(earlier.Count(WM_DRAWCLIPBOARD), 1);

  // The earlier viewer leaves: ours has to skip it from now on.
  ::ChangeClipboardChain(earlier.Handle(), afterEarlier);
  Pump();
  EXPECT_EQ(window.Count(WM_CHANGECBCHAIN), 1);
  earlier.received.clear();
  desktop.SetClipboardText("after it left");
  Pump();
  EXPECT_EQ(notifications, 2);
  EXPECT_EQ(earlier.Count(WM_DRAWCLIPBOARD), 0);
}

}  // namespace
}  // namespace qv::wintest
