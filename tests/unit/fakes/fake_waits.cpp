#include "fakes/fake_waits.h"

namespace qv::testing {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

void AddSeconds(DateTime& time, std::int64_t seconds) {
  std::int64_t total = time.hour * 3600LL + time.minute * 60LL + time.second + seconds;
  total %= 24 * 3600;
  time.hour = static_cast<int>(total / 3600);
  time.minute = static_cast<int>(total / 60 % 60);
  time.second = static_cast<int>(total % 60);
}

}  // namespace

FakeWaits::FakeWaits(FakeClock* clock) : clock_(clock), saved_(Installed().waits) {
  Installed().waits = this;
}

FakeWaits::~FakeWaits() { Installed().waits = saved_; }

void FakeWaits::WaitPumping(std::int64_t dueTime) {
  std::size_t index = dueTimes.size();
  dueTimes.push_back(dueTime);
  if (whileWaiting) whileWaiting(index);
  // Negative due times are relative; positive ones would be absolute and are not
  // used here.
  std::int64_t ticks = dueTime < 0 ? -dueTime : 0;
  elapsed += ticks;
  if (clock_ != nullptr) AddSeconds(clock_->now, ticks / kTicksPerSecond);
}

}  // namespace qv::testing
