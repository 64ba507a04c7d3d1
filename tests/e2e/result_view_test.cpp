// A click on a link in the result view opens its address in the default browser.
#include "e2e_support.h"
#include "opened_pages.h"

#include <commctrl.h>

namespace qv::e2e {
namespace {

// The first point of the view, read top to bottom at a few columns, that stands on a
// link: asked of the view itself (LM_HITTEST), whose answer lands in a block of the
// program's memory. nullopt when no link answers.
std::optional<POINT> FirstLinkPoint(const Program& program, HWND view) {
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               program.ProcessId());
  if (!process) return std::nullopt;
  std::optional<POINT> found;
  if (void* remote = VirtualAllocEx(process, nullptr, sizeof(LHITTESTINFO),
                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    RECT client{};
    GetClientRect(view, &client);
    for (LONG y = 1; y < client.bottom && !found; y += 3) {
      for (LONG x : {4L, 12L, 24L}) {
        LHITTESTINFO hit{};
        hit.pt = {x, y};
        SIZE_T moved = 0;
        WriteProcessMemory(process, remote, &hit, sizeof hit, &moved);
        DWORD_PTR onLink = 0;
        if (SendMessageTimeoutW(view, LM_HITTEST, 0, reinterpret_cast<LPARAM>(remote),
                                SMTO_NORMAL, 5000, &onLink) &&
            onLink) {
          found = hit.pt;
          break;
        }
      }
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return found;
}

using ResultViewLinks = ProgramTest;

TEST_F(ResultViewLinks, AClickOpensTheLinksAddressInTheBrowser) {
  OpenedPages pages;
  ASSERT_TRUE(pages.Ready()) << "cannot point the https protocol at the recorder";
  auto typing = program.SetLinkText(ShortLink("1Files-click") + Utf8(u8"提取码:fc12"));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
  ASSERT_TRUE(typing.Wait(10_s));
  const HWND view = program.ResultView();
  ASSERT_NE(view, nullptr);
  // The page's first link, the share's own page, is the first that answers.
  const auto point = FirstLinkPoint(program, view);
  ASSERT_TRUE(point) << "no link in the view answers: " << program.ResultText();
  const std::string log = program.LogText();

  const LPARAM at = MAKELPARAM(point->x, point->y);
  PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(view, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(WaitUntil([&] { return !pages.Opened().empty(); }, 15_s)) << "no page opened";
  EXPECT_EQ(pages.Opened(),
            std::vector<std::string>{"https://pan.baidu.com/s/1Files-click?pwd=fc12"});
  EXPECT_EQ(program.LogText(), log) << "a click is no new run";
}

}  // namespace
}  // namespace qv::e2e
