// The long haul: dozens of resolution runs, thousands of clipboard changes and many
// trips to the tray leave the program holding what it held before, and the log box
// still holds every entry.
#include "hardening_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

// What may come and go between two readings of the system's handle table without
// anything leaking: a cached handle of the HTTP library, a timer in flight.
constexpr std::size_t kHandleMargin = 8;
// The log grows by a few kilobytes; the heap may keep some pages it touched.
constexpr std::size_t kMemoryMargin = 16u << 20;

// Six batches of nine links caught at once: four jobs run side by side and the rest
// queue, so every batch also takes the queue's road.
constexpr int kBatches = 6;
constexpr int kDepth = 9;
constexpr int kCopies = 2000;
// Hiding waits on the X server under Wine, some 2 s a trip: a few trips, enough for
// an icon or two leaked on each to stand out of the margin.
constexpr int kTrayTrips = 6;

void PrintCounts(const char* when, const ResourceCounts& counts) {
  // Wine 8 answers 0 to the first three; printed, never compared.
  Figure("%s: GetProcessHandleCount %lu, GDI %lu, USER %lu, handle table %zu, windows %zu, "
         "private %zu KiB",
         when, counts.handles, counts.gdiObjects, counts.userObjects, counts.handleEntries,
         counts.windows, counts.privateBytes >> 10);
  std::string held;
  for (int kind = 0; kind < win::kHandleKindCount; ++kind) {
    held += std::string(kind == 0 ? "" : ", ") + win::kHandleKindNames[kind] + " " +
            std::to_string(counts.held[static_cast<std::size_t>(kind)]);
  }
  Figure("%s, held by the program's owners: %s", when, held.c_str());
}

// The clipboard text of copy i: texts of many lengths, Chinese and ASCII, some naming
// the share service but not a share; none of them is a share link.
std::string PlainText(int i) {
  const std::string pieces[] = {
      Utf8(u8"今天天气不错，适合下载 "), "plain text, nothing to see ",
      "https://pan.baidu.com/disk/home?from=" + std::to_string(i) + " ",
      Utf8(u8"密码：不是这里\r\n"),
  };
  std::string text = std::to_string(i) + ": ";
  for (int n = 0; n < 1 + i % 40; ++n) text += pieces[(i + n) % std::size(pieces)];
  return text;
}

TEST(Resources, RunsCopiesAndTrayTripsLeaveTheCountsWhereTheyWere) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  ClipboardViewer viewer;  // before the program, so it stands behind it in the chain
  ASSERT_NE(viewer.Window(), nullptr);
  Program program;
  ASSERT_EQ(program.Start(), "");

  // The first run, copy and trip load what the program keeps for good (the HTTP
  // library, the clipboard's formats, the hidden tooltip's icon).
  std::vector<std::string> expected;
  {
    const std::string link = ShortLink("1Res-warm-up") + "#wu12";
    auto typing = program.SetLinkText(link);
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
    ASSERT_TRUE(typing.Wait(20_s));
    expected = RunMessages(link, {texts::kRunSucceeded});
    ASSERT_TRUE(CopyAndSettle(program, viewer, PlainText(0)));
    PostMessageW(program.Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(program.WaitVisible(false, 10_s));
    program.PostTrayMouse(WM_LBUTTONUP);
    ASSERT_TRUE(program.WaitVisible(true, 10_s));
  }
  const auto before = program.Resources();
  ASSERT_TRUE(before) << "cannot read the program's counts";
  PrintCounts("after the warm-up", *before);

  auto started = Now();
  int runs = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    std::vector<AsyncSend> typing;
    std::vector<std::string> batchLines;
    for (int depth = 0; depth < kDepth; ++depth) {
      const std::string id = "1Res-" + std::to_string(batch) + "-" + std::to_string(depth);
      // Typed and copied in turn: both intakes start jobs.
      const std::string link = ShortLink(id) + Utf8(u8"提取码:r") + std::to_string(100 + depth);
      if (depth % 2 == 0) {
        typing.push_back(program.SetLinkText(link));
        batchLines.push_back(texts::kTaken + link);
      } else {
        ASSERT_TRUE(SetClipboardText(link));
        batchLines.push_back(texts::kTakenFromClipboard + link);
      }
      batchLines.push_back(texts::kRunStarted);
      ++runs;
      ASSERT_TRUE(program.WaitForLogMessage(texts::kRunStarted, 20_s, runs + 1)) << id;
    }
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 60_s, runs + 1));
    for (auto& send : typing) ASSERT_TRUE(send.Wait(20_s));
    // Every job shows its page; when each does depends on the resolver, so the
    // success lines are counted, not placed.
    for (int depth = 0; depth < kDepth; ++depth) batchLines.push_back(texts::kRunSucceeded);
    expected.insert(expected.end(), batchLines.begin(), batchLines.end());
  }
  Figure("%d jobs in %d batches took %llu ms", runs, kBatches, Now() - started);
  EXPECT_EQ(resolver.Requests().size(), static_cast<std::size_t>(runs + 1));

  started = Now();
  for (int i = 1; i <= kCopies; ++i) {
    // Every tenth change leaves the clipboard without text.
    const bool empty = i % 10 == 0;
    ASSERT_TRUE(ChangeAndSettle(program, viewer, [&] {
      return empty ? EmptyTheClipboard() : SetClipboardText(PlainText(i));
    })) << i;
  }
  Figure("%d clipboard changes took %llu ms", kCopies, Now() - started);

  // Hidden and shown again: each hiding puts a fresh icon in the tray.
  started = Now();
  for (int i = 0; i < kTrayTrips; ++i) {
    PostMessageW(program.Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(program.WaitVisible(false, 10_s));
    program.PostTrayMouse(WM_LBUTTONUP);
    ASSERT_TRUE(program.WaitVisible(true, 10_s));
  }
  Figure("%d trips to the tray took %llu ms", kTrayTrips, Now() - started);

  const auto after = program.Resources();
  ASSERT_TRUE(after);
  PrintCounts("at the end", *after);
  // Every run, copy and trip is over: what the owners hold is what they held.
  for (int kind = 0; kind < win::kHandleKindCount; ++kind) {
    const auto at = static_cast<std::size_t>(kind);
    EXPECT_EQ(after->held[at], before->held[at]) << win::kHandleKindNames[kind];
  }
  // The owners hold at least the window's icons and fonts: the counts are live.
  EXPECT_GT(before->held[static_cast<std::size_t>(win::HandleKind::Icon)], 0);
  EXPECT_GT(before->held[static_cast<std::size_t>(win::HandleKind::Font)], 0);
  ASSERT_GT(before->handleEntries, 0u) << "the system's handle table lists nothing";
  EXPECT_LE(after->handleEntries, before->handleEntries + kHandleMargin);
  EXPECT_EQ(after->windows, before->windows);
  EXPECT_LE(after->privateBytes, before->privateBytes + kMemoryMargin);

  // Nothing but the jobs wrote to the log, and every entry is there: the intakes' and
  // start lines in the order the links came, the success lines among them.
  const auto messages = program.LogMessages();
  EXPECT_EQ(messages.size(), expected.size());
  const auto withoutSuccess = [](std::vector<std::string> lines) {
    std::erase(lines, texts::kRunSucceeded);
    return lines;
  };
  EXPECT_EQ(withoutSuccess(messages), withoutSuccess(expected));
  EXPECT_EQ(std::count(messages.begin(), messages.end(), texts::kRunSucceeded), runs + 1);
  EXPECT_EQ(program.TrayTooltip(), texts::kHiddenTooltip);
  EndFromTray(program);
}

}  // namespace
}  // namespace qv::e2e
