// Resolution runs whose page is of no use, and runs nested in another run's wait.
#include "e2e_support.h"
#include "resolution_support.h"
#include "resolver_log.h"

namespace qv::e2e {
namespace {

// Each run takes some 18 s of waits, so the cases run side by side, one program each.
TEST(Resolution, UselessPagesGiveFiveWaitingLinesAndNoSuccess) {
  ResolverLog resolver;
  ASSERT_TRUE(resolver.Available()) << "QV_RESOLVER_LOG is not set";
  const std::string shares[] = {
      "nostart-a1",  // a page without the start marker
      "noend-b2",    // the start marker without "<script src" after it
      "drop-c3",     // the connection closed without an answer
      "empty-d4",    // an empty reply
  };
  std::vector<std::unique_ptr<UselessRun>> runs;
  for (const auto& share : shares) {
    runs.push_back(std::make_unique<UselessRun>(ShortLink(share) + "#ab12"));
    ASSERT_EQ(runs.back()->program.Start(), "") << share;
    runs.back()->Begin();
  }
  FinishUselessRuns(runs);
  const auto requests = resolver.Requests();
  for (const auto& share : shares) {
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [&](const ResolverRequest& r) { return r.share == share; }),
              5)
        << share << ": the page is fetched at each attempt";
  }
}

using NestedRun = ProgramTest;

TEST_F(NestedRun, LinkCopiedDuringAWaitRunsBetweenTheOuterRunsLines) {
  ResolverLog resolver;
  const std::string outer = ShortLink("1Outer-run") + Utf8(u8"提取码:out1");
  const std::string inner = ShortLink("1Inner-run") + Utf8(u8"提取码:inn2");
  auto typing = program.SetLinkText(outer);
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunStarted, 20_s));
  // The log answers again once the request is over: the outer run is in its wait.
  ASSERT_TRUE(SetClipboardText(inner));
  ASSERT_TRUE(program.WaitForLogMessage(texts::kRunSucceeded, 30_s, 2));
  ASSERT_TRUE(typing.Wait(10_s));
  EXPECT_EQ(program.LogMessages(),
            (std::vector<std::string>{texts::kTaken + outer, texts::kRunStarted,
                                      texts::kTakenFromClipboard + inner, texts::kRunStarted,
                                      texts::kRunSucceeded, texts::kRunSucceeded}));
  if (resolver.Available()) {
    const auto requests = resolver.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].share, "1Outer-run");
    EXPECT_EQ(requests[1].share, "1Inner-run");
  }
}

}  // namespace
}  // namespace qv::e2e
