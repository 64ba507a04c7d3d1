// The timers' contract against the fake on its fake clock; the Windows-side tests run
// the same body against the Win32 timers.
#include "contract/timers_contract.h"
#include "fakes/fake_timers.h"

namespace qv::contract {
namespace {

struct FakeHarness {
  testing::FakeTimers timers;

  Timers& Get() { return timers; }
  bool RunUntil(const std::function<bool()>& condition) {
    while (!condition()) {
      if (!timers.FireNext()) return false;
    }
    return true;
  }
  std::uint64_t NowMs() { return timers.now; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, TimersContract, FakeHarness);

}  // namespace
}  // namespace qv::contract
