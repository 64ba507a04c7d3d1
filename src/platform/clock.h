// The local clock, one-second resolution.
#pragma once

namespace qv {

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
};

// The machine's local time (std::chrono / localtime).
Clock& SystemClock();

}  // namespace qv
