// Share texts as people paste them, copied to the clipboard: each link of each text
// reaches the local resolver, in order, with the identifier and code a user expects.
// A copy is taken once, whoever else watches the clipboard, and the clipboard stays as
// copied. A page that becomes ready on a later request is shown.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../unit/data/share_texts.h"
#include "e2e_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

class ShareTexts : public ProgramTest {};

TEST_F(ShareTexts, EveryTextOfTheCorpusReachesTheResolver) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  const auto entries = share_texts::Read(Env("QV_SOURCE_DIR") + "/tests/unit/data/share_texts.txt");
  ASSERT_FALSE(entries.empty()) << "cannot read the corpus";
  std::size_t asExpected = 0;
  std::size_t links = 0;
  for (const share_texts::Entry& entry : entries) {
    SCOPED_TRACE("share_texts.txt line " + std::to_string(entry.line));
    ASSERT_FALSE(entry.shares.empty()) << "the \"==\" line must list pairs of identifier and code";
    const std::size_t before = links;
    links += entry.shares.size();
    ASSERT_TRUE(SetClipboardText(entry.text));
    // Every link of the text is a job of its own with one request. The jobs start in
    // the order the links stand, but run side by side: their requests may arrive in
    // any order.
    ASSERT_TRUE(resolver.WaitForRequests(links, 20_s)) << "fewer requests than links";
    const std::vector<ResolverRequest> requests = resolver.Requests();
    ASSERT_GE(requests.size(), links);
    std::vector<share_texts::Share> seen;
    for (std::size_t k = before; k < links; ++k) seen.push_back({requests[k].share, requests[k].pwd});
    std::vector<share_texts::Share> expected = entry.shares;
    const auto byShare = [](const share_texts::Share& a, const share_texts::Share& b) {
      return std::tie(a.shareId, a.code) < std::tie(b.shareId, b.code);
    };
    std::sort(seen.begin(), seen.end(), byShare);
    std::sort(expected.begin(), expected.end(), byShare);
    EXPECT_EQ(seen, expected);
    asExpected += seen == expected;
    // One text at a time, so each request is read against its own text.
    ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 20_s, static_cast<int>(links)));
    EXPECT_EQ(GetClipboardText(), entry.text);
  }
  EXPECT_EQ(resolver.Requests().size(), links);
  std::cout << "share texts copied: " << asExpected << " of " << entries.size()
            << " reached the resolver as expected (" << links << " links)\n";
}

TEST_F(ShareTexts, APageReadyOnTheThirdRequestIsShown) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());
  const std::string copied = Utf8(u8"链接: ") + ShortLink("ready3-AbCdEfGh") + Utf8(u8" 提取码: rd33");
  ASSERT_TRUE(SetClipboardText(copied));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s));
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{
                texts::kTakenFromClipboard + Utf8(u8"链接:") + ShortLink("ready3-AbCdEfGh") + Utf8(u8"提取码:rd33"),
                texts::kRunStarted, texts::kRunWaiting, texts::kRunWaiting, texts::kRunSucceeded}));
  const auto requests = resolver.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const ResolverRequest& request : requests) {
    EXPECT_EQ(request.share, "ready3-AbCdEfGh");
    EXPECT_EQ(request.pwd, "rd33");
  }
}

// Other clipboard viewers of the driver's, forwarding as the protocol asks: created
// before the program they stand behind it in the chain, after it in front of it.
struct ChainRow {
  const char* why;
  int before;
  int after;
};

class ClipboardChain : public ::testing::TestWithParam<ChainRow> {};

TEST_P(ClipboardChain, ACopyIsTakenOnceAndTheClipboardStaysAsCopied) {
  const ChainRow row = GetParam();
  std::vector<std::unique_ptr<ClipboardViewer>> viewers;
  for (int i = 0; i < row.before; ++i) viewers.push_back(std::make_unique<ClipboardViewer>());
  Program program;
  ASSERT_EQ(program.Start(), "");
  for (int i = 0; i < row.after; ++i) viewers.push_back(std::make_unique<ClipboardViewer>());
  for (const auto& viewer : viewers) ASSERT_NE(viewer->Window(), nullptr);
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available());

  const std::string copied = Utf8(u8"分享给你\r\n链接: ") + ShortLink("1Chain-copy") + Utf8(u8"\r\n提取码: ch42");
  std::vector<long> before;
  for (const auto& viewer : viewers) before.push_back(viewer->Notifications());
  const auto started = Now();
  ASSERT_TRUE(SetClipboardText(copied));
  ASSERT_TRUE(resolver.WaitForRequests(1, 10_s));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 10_s));
  // Whatever else arrives within ten seconds of the copy counts.
  const auto elapsed = Now() - started;
  if (elapsed < 10000) {
    EXPECT_FALSE(resolver.WaitForRequests(2, Millis{10000 - elapsed}));
  }
  EXPECT_EQ(resolver.Requests().size(), 1u);
  EXPECT_EQ(resolver.Requests().front().share, "1Chain-copy");
  EXPECT_EQ(resolver.Requests().front().pwd, "ch42");
  EXPECT_EQ(GetClipboardText(), copied);
  // Each viewer heard of the one change, and of nothing else.
  for (std::size_t i = 0; i < viewers.size(); ++i) EXPECT_EQ(viewers[i]->Notifications(), before[i] + 1) << i;
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{texts::kTakenFromClipboard + Utf8(u8"分享给你链接:") +
                                          ShortLink("1Chain-copy") + Utf8(u8"提取码:ch42"),
                                      texts::kRunStarted, texts::kRunSucceeded}));
  EndFromTray(program);
}

INSTANTIATE_TEST_SUITE_P(Viewers, ClipboardChain,
                         ::testing::Values(ChainRow{"one registered after ours", 0, 1},
                                           ChainRow{"one registered before ours", 1, 0},
                                           ChainRow{"two others, around ours", 1, 1},
                                           ChainRow{"two others, both after ours", 0, 2}),
                         [](const auto& info) {
                           return "Before" + std::to_string(info.param.before) + "After" +
                                  std::to_string(info.param.after);
                         });

}  // namespace
}  // namespace qv::e2e
