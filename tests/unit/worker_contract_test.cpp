// The worker's contract against the fake that the job tests drive, and what only the
// fake promises: a cancelled task's armed hook runs, and a cancelled task never runs.
#include "contract/worker_contract.h"
#include "fakes/fake_worker.h"

namespace qv::contract {
namespace {

struct FakeHarness {
  testing::FakeWorker fake;
  Worker& worker() { return fake; }
  bool SettleUntil(const std::function<bool()>& done) {
    fake.CompleteAll();
    return done();
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, WorkerContract, FakeHarness);

TEST(FakeCancelScope, AHookArmedBeforeOrAfterTheCancelRunsOnceAndDisarmSaysSo) {
  int ran = 0;
  testing::FakeCancelScope before;
  before.Arm([&ran] { ++ran; });
  before.Cancel();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(before.Disarm());

  testing::FakeCancelScope after;
  after.Cancel();
  after.Arm([&ran] { ++ran; });
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(after.Disarm());

  testing::FakeCancelScope never;
  never.Arm([&ran] { ++ran; });
  EXPECT_TRUE(never.Disarm());
  never.Cancel();
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(never.Cancelled());
}

}  // namespace
}  // namespace qv::contract
