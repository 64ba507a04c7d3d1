// What the logic relies on from the timers, one body for the fake (natively, on its
// fake clock) and the Win32 timers (under Wine, pumping the thread's messages). Each
// build instantiates the suite with a harness of its own:
//   struct Harness {
//     Timers& Get();
//     // Lets time pass and timers fire until the condition holds; false when it does
//     // not within a generous deadline (or, for the fake, no timer is left).
//     bool RunUntil(const std::function<bool()>& condition);
//     std::uint64_t NowMs();  // the timers' own clock, in milliseconds
//   };
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/timers.h"

namespace qv::contract {

template <typename Harness>
class TimersContract : public ::testing::Test {
 protected:
  Harness harness;
  Timers& timers() { return harness.Get(); }
};

TYPED_TEST_SUITE_P(TimersContract);

TYPED_TEST_P(TimersContract, FiresOnceNeverInsideStartAndNotBeforeItsDelay) {
  for (const std::uint32_t delay : {0u, 1u, 60u}) {
    SCOPED_TRACE(delay);
    int fired = 0;
    std::uint64_t firedAt = 0;
    const std::uint64_t startedAt = this->harness.NowMs();
    const TimerId id = this->timers().Start(delay, [&] {
      ++fired;
      firedAt = this->harness.NowMs();
    });
    ASSERT_NE(id, 0u);
    EXPECT_EQ(fired, 0) << "fired inside Start";
    ASSERT_TRUE(this->harness.RunUntil([&] { return fired > 0; }));
    EXPECT_GE(firedAt - startedAt, delay);
    // A later timer firing shows that time went on past the first one.
    bool later = false;
    this->timers().Start(delay + 30, [&] { later = true; });
    ASSERT_TRUE(this->harness.RunUntil([&] { return later; }));
    EXPECT_EQ(fired, 1);
  }
}

TYPED_TEST_P(TimersContract, CancelledTimersNeverFireAndStrayCancelsAreIgnored) {
  int cancelled = 0;
  const TimerId id = this->timers().Start(20, [&] { ++cancelled; });
  ASSERT_NE(id, 0u);
  this->timers().Cancel(id);
  this->timers().Cancel(id);          // twice
  this->timers().Cancel(id + 1000);   // never started
  bool after = false;
  this->timers().Start(80, [&] { after = true; });
  ASSERT_TRUE(this->harness.RunUntil([&] { return after; }));
  EXPECT_EQ(cancelled, 0);

  // Cancelling a timer that fired already changes nothing for the others.
  bool first = false, second = false;
  const TimerId fired = this->timers().Start(0, [&] { first = true; });
  ASSERT_TRUE(this->harness.RunUntil([&] { return first; }));
  this->timers().Start(10, [&] { second = true; });
  this->timers().Cancel(fired);
  EXPECT_TRUE(this->harness.RunUntil([&] { return second; }));
}

TYPED_TEST_P(TimersContract, ATimerStartedOrCancelledFromAFiringOneIsHonoured) {
  std::vector<std::string> order;
  TimerId doomed = 0;
  doomed = this->timers().Start(200, [&] { order.push_back("doomed"); });
  this->timers().Start(10, [&] {
    order.push_back("outer");
    this->timers().Cancel(doomed);
    this->timers().Start(10, [&] { order.push_back("inner"); });
  });
  ASSERT_TRUE(this->harness.RunUntil([&] { return order.size() >= 2; }));
  bool late = false;
  this->timers().Start(300, [&] { late = true; });
  ASSERT_TRUE(this->harness.RunUntil([&] { return late; }));
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"}));
}

TYPED_TEST_P(TimersContract, TheShorterDelayFiresFirstWhateverTheOrderOfStarts) {
  std::vector<int> order;
  this->timers().Start(150, [&] { order.push_back(150); });
  this->timers().Start(10, [&] { order.push_back(10); });
  ASSERT_TRUE(this->harness.RunUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{10, 150}));
}

REGISTER_TYPED_TEST_SUITE_P(TimersContract, FiresOnceNeverInsideStartAndNotBeforeItsDelay,
                            CancelledTimersNeverFireAndStrayCancelsAreIgnored,
                            ATimerStartedOrCancelledFromAFiringOneIsHonoured,
                            TheShorterDelayFiresFirstWhateverTheOrderOfStarts);

}  // namespace qv::contract
