// The claim that keeps a second copy of the program from starting, and the way that
// copy reaches the first one's window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/win32/single_instance_win.h"
#include "test_window.h"

namespace qv::wintest {
namespace {

// A name no other test run holds.
std::wstring FreshName(const wchar_t* what) {
  return std::wstring(L"QuorvexTest.") + what + L"." + std::to_wstring(::GetCurrentProcessId());
}

TEST(SingleInstance, TheFirstClaimWinsUntilItsHolderLetsGo) {
  const std::wstring name = FreshName(L"claim");
  auto first = std::make_unique<win::SingleInstance>(name);
  EXPECT_TRUE(first->First());
  {
    win::SingleInstance second(name);
    EXPECT_FALSE(second.First());
    win::SingleInstance third(name);
    EXPECT_FALSE(third.First()) << "every later copy sees the claim";
  }
  win::SingleInstance otherName(FreshName(L"other"));
  EXPECT_TRUE(otherName.First()) << "another name is another claim";

  first.reset();
  win::SingleInstance afterwards(name);
  EXPECT_TRUE(afterwards.First()) << "the claim went with its holder";
}

TEST(SingleInstance, ALaterCopyReachesThePublishedWindowOnly) {
  constexpr UINT kShow = WM_APP + 42;
  const std::wstring name = FreshName(L"signal");
  TestWindow window;
  win::SingleInstance first(name);
  ASSERT_TRUE(first.First());
  win::SingleInstance later(name);
  ASSERT_FALSE(later.First());

  EXPECT_FALSE(later.Signal(kShow, 100)) << "no window published yet";
  EXPECT_FALSE(first.Signal(kShow, 100)) << "the first copy has nobody to signal";
  Pump();
  EXPECT_EQ(window.Count(kShow), 0);

  first.Publish(window.Handle());
  EXPECT_TRUE(later.Signal(kShow, 100));
  Pump();
  EXPECT_EQ(window.Count(kShow), 1);

  // Publishing from a later copy changes nothing: the first copy's window is found.
  TestWindow intruder;
  later.Publish(intruder.Handle());
  EXPECT_TRUE(later.Signal(kShow, 100));
  Pump();
  EXPECT_EQ(window.Count(kShow), 2);
  EXPECT_EQ(intruder.Count(kShow), 0);
}

// The first copy may still be making its window when a later one starts.
DWORD WINAPI PublishSoon(void* parameter) {
  auto* job = static_cast<std::pair<win::SingleInstance*, HWND>*>(parameter);
  ::Sleep(300);
  job->first->Publish(job->second);
  return 0;
}

TEST(SingleInstance, ALaterCopyWaitsForTheFirstCopysWindow) {
  constexpr UINT kShow = WM_APP + 43;
  const std::wstring name = FreshName(L"wait");
  TestWindow window;
  win::SingleInstance first(name);
  win::SingleInstance later(name);
  std::pair<win::SingleInstance*, HWND> job{&first, window.Handle()};
  win::KernelHandle publisher(::CreateThread(nullptr, 0, &PublishSoon, &job, 0, nullptr));
  ASSERT_TRUE(publisher);
  EXPECT_TRUE(later.Signal(kShow, 30000));
  ::WaitForSingleObject(publisher.Get(), INFINITE);
  Pump();
  EXPECT_EQ(window.Count(kShow), 1);
}

}  // namespace
}  // namespace qv::wintest
