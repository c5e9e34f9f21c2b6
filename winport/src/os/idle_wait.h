// Marks a wait that only the clock moving (or what it waits for) can end
// (internal to winport).  On a manual clock it counts towards
// ManualClock::AwaitIdleWaits for as long as it lives; waits without a
// deadline and waits on the real clock are not counted.
#ifndef WINPORT_SRC_IDLE_WAIT_H_
#define WINPORT_SRC_IDLE_WAIT_H_

#include <cstdint>

#include "winport/os/clock.h"

namespace winport::internal {

class IdleWait {
 public:
  IdleWait(Clock& clock, std::int64_t deadline)
      : manual_(deadline == kNoDeadline ? nullptr : dynamic_cast<ManualClock*>(&clock)) {
    if (manual_) manual_->BeginIdleWait();
  }
  ~IdleWait() {
    if (manual_) manual_->EndIdleWait();
  }
  IdleWait(const IdleWait&) = delete;
  IdleWait& operator=(const IdleWait&) = delete;

 private:
  ManualClock* const manual_;
};

}  // namespace winport::internal

#endif  // WINPORT_SRC_IDLE_WAIT_H_
