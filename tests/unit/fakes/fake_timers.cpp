#include "fakes/fake_timers.h"

#include <algorithm>
#include <utility>

namespace qv::testing {

FakeTimers::FakeTimers() : saved_(Installed().timers) { Installed().timers = this; }

FakeTimers::~FakeTimers() { Installed().timers = saved_; }

TimerId FakeTimers::Start(std::uint32_t milliseconds, std::function<void()> fire) {
  started.push_back(milliseconds);
  if (refuse) return 0;
  const TimerId id = next_++;
  pending_.push_back({id, now + milliseconds, std::move(fire)});
  return id;
}

void FakeTimers::Cancel(TimerId id) {
  std::erase_if(pending_, [id](const Timer& timer) { return timer.id == id; });
}

bool FakeTimers::FireNext() {
  if (pending_.empty()) return false;
  // Ids grow with each start, so the lowest id breaks a tie of due times.
  const auto first = std::min_element(pending_.begin(), pending_.end(),
                                      [](const Timer& a, const Timer& b) {
                                        return a.due != b.due ? a.due < b.due : a.id < b.id;
                                      });
  Timer due = std::move(*first);
  pending_.erase(first);
  now = std::max(now, due.due);
  due.fire();
  return true;
}

void FakeTimers::Advance(std::uint64_t milliseconds) {
  const std::uint64_t until = now + milliseconds;
  for (;;) {
    const auto first = std::min_element(
        pending_.begin(), pending_.end(),
        [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (first == pending_.end() || first->due > until) break;
    FireNext();
  }
  now = until;
}

}  // namespace qv::testing
