// Run with nothing listening at the resolver's address (QV_E2E_RESOLVER=off).
#include "resolution_support.h"

namespace qv::e2e {
namespace {

TEST(UnreachableResolver, GivesFiveWaitingLinesAndTheProgramRunsOn) {
  ASSERT_EQ(Env("QV_RESOLVER_LOG"), "") << "a resolver is running; this case needs none";
  std::vector<std::unique_ptr<UselessRun>> runs;
  runs.push_back(std::make_unique<UselessRun>(ShortLink("1Nobody-home") + Utf8(u8"提取码:nb01")));
  ASSERT_EQ(runs.back()->program.Start(), "");
  runs.back()->Begin();
  FinishUselessRuns(runs);
  EndFromTray(runs.back()->program);
}

}  // namespace
}  // namespace qv::e2e
