// The wait that keeps window messages flowing.
#pragma once

#include <cstdint>

namespace qv {

class Waits {
 public:
  virtual ~Waits() = default;
  // Waits until the relative due time (100-ns units, negative) has passed, calling
  // ProcessPendingEvents whenever window input arrives. A timer that cannot be made
  // or a failed wait ends it at once.
  virtual void WaitPumping(std::int64_t dueTime) = 0;
};

}  // namespace qv
