// The pumping wait on Windows: a waitable timer, and MsgWaitForMultipleObjects so
// that window messages keep being dispatched until it fires.
#pragma once

#include <cstdint>

#include "platform/desktop.h"
#include "platform/waits.h"

namespace qv::win {

class TimerWait final : public Waits {
 public:
  // The desktop whose ProcessPendingEvents dispatches what arrives meanwhile.
  explicit TimerWait(DesktopServices& desktop) : desktop_(desktop) {}

  void WaitPumping(std::int64_t dueTime) override;

 private:
  DesktopServices& desktop_;
};

}  // namespace qv::win
