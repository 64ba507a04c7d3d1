// What the jobs rely on from the worker, one body for the fake (natively) and the
// thread worker (under Wine). Each build instantiates the suite with a harness:
//   struct Harness {
//     Worker& worker();
//     // Lets the worker deliver until the predicate holds; false when it never does.
//     bool SettleUntil(const std::function<bool()>& done);
//   };
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "platform/worker.h"

namespace qv::contract {

template <typename Harness>
class WorkerContract : public ::testing::Test {
 protected:
  Harness harness;
};

TYPED_TEST_SUITE_P(WorkerContract);

TYPED_TEST_P(WorkerContract, DoneComesAfterRunReturnsAndSeesWhatTheTaskWrote) {
  std::vector<int> written;
  std::vector<int> seen;
  bool delivered = false;
  const WorkId id = this->harness.worker().Run(
      [&written](CancelScope&) { written = {1, 2, 3}; },
      [&] {
        seen = written;
        delivered = true;
      });
  ASSERT_NE(id, 0u);
  EXPECT_FALSE(delivered) << "done ran inside Run";
  ASSERT_TRUE(this->harness.SettleUntil([&] { return delivered; }));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TYPED_TEST_P(WorkerContract, EachOfManyTasksDeliversOnceWithItsOwnResult) {
  constexpr int kTasks = 8;
  std::vector<int> results(kTasks, 0);
  std::vector<int> deliveries(kTasks, 0);
  std::vector<WorkId> ids;
  for (int i = 0; i < kTasks; ++i) {
    ids.push_back(this->harness.worker().Run([&results, i](CancelScope&) { results[i] = i * 10; },
                                             [&deliveries, i] { ++deliveries[i]; }));
  }
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_NE(ids[i], ids[i - 1]);
  ASSERT_TRUE(this->harness.SettleUntil([&] {
    for (int count : deliveries) {
      if (count == 0) return false;
    }
    return true;
  }));
  for (int i = 0; i < kTasks; ++i) {
    EXPECT_EQ(deliveries[i], 1) << i;
    EXPECT_EQ(results[i], i * 10) << i;
  }
}

TYPED_TEST_P(WorkerContract, CancelledWorkNeverDelivers) {
  bool cancelledDelivered = false;
  bool otherDelivered = false;
  const WorkId cancelled =
      this->harness.worker().Run([](CancelScope&) {}, [&] { cancelledDelivered = true; });
  this->harness.worker().Cancel(cancelled);
  // Unknown and repeated cancels are no-ops.
  this->harness.worker().Cancel(cancelled);
  this->harness.worker().Cancel(cancelled + 1000);
  this->harness.worker().Run([](CancelScope&) {}, [&] { otherDelivered = true; });
  ASSERT_TRUE(this->harness.SettleUntil([&] { return otherDelivered; }));
  // Whatever the cancelled task's thread did meanwhile has had the same time to land.
  EXPECT_FALSE(this->harness.SettleUntil([&] { return cancelledDelivered; }));
}

TYPED_TEST_P(WorkerContract, CancelAllSilencesEveryPendingTask) {
  int delivered = 0;
  for (int i = 0; i < 3; ++i) {
    this->harness.worker().Run([](CancelScope&) {}, [&delivered] { ++delivered; });
  }
  this->harness.worker().CancelAll();
  EXPECT_FALSE(this->harness.SettleUntil([&] { return delivered > 0; }));
}

TYPED_TEST_P(WorkerContract, ADoneMayStartTheNextTask) {
  int chain = 0;
  std::function<void()> next = [&] {
    if (++chain < 3) this->harness.worker().Run([](CancelScope&) {}, next);
  };
  this->harness.worker().Run([](CancelScope&) {}, next);
  ASSERT_TRUE(this->harness.SettleUntil([&] { return chain == 3; }));
}

REGISTER_TYPED_TEST_SUITE_P(WorkerContract, DoneComesAfterRunReturnsAndSeesWhatTheTaskWrote,
                            EachOfManyTasksDeliversOnceWithItsOwnResult, CancelledWorkNeverDelivers,
                            CancelAllSilencesEveryPendingTask, ADoneMayStartTheNextTask);

}  // namespace qv::contract
