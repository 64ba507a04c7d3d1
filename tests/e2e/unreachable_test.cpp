// Run with nothing listening at the resolver's address (QV_E2E_RESOLVER=off).
#include "hardening_support.h"

namespace qv::e2e {
namespace {

TEST(UnreachableResolver, GivesFiveWaitingLinesThenStopsAndTheProgramRunsOn) {
  ASSERT_EQ(Env("QV_RESOLVER_LOG"), "") << "a resolver is running; this case needs none";
  std::vector<std::unique_ptr<WatchedRun>> runs;
  runs.push_back(std::make_unique<WatchedRun>(ShortLink("1Nobody-home") + Utf8(u8"提取码:nb01"),
                                              FiveWaitingLinesAndTheStop()));
  WatchedRun& run = *runs.back();
  ASSERT_EQ(run.program.Start(), "");
  run.Begin();
  ProbeUntilOver(runs, 90_s);
  ASSERT_TRUE(run.Over()) << "the job did not end";
  EXPECT_EQ(run.unanswered, 0);
  EXPECT_EQ(run.program.LogMessages(), RunMessages(run.typed, run.expected));
  EXPECT_TRUE(run.program.Responds(10_s));
  EXPECT_FALSE(run.program.WaitForMessageBox(0_ms)) << "a job shows no message box";
  EndFromTray(run.program);
}

}  // namespace
}  // namespace qv::e2e
