// A manual clock for as long as a test (or a fixture) needs it.
//
// ScopedManualClock installs a fresh ManualClock when it is made and puts the
// clock that was installed before back when it dies, so a test that moves
// time never leaves its clock to the next test.  Make and destroy it on the
// test's thread; the clock itself may be read and advanced from any thread.
#ifndef WINPORT_TESTING_SCOPED_CLOCK_H_
#define WINPORT_TESTING_SCOPED_CLOCK_H_

#include <memory>
#include <utility>

#include "winport/os/clock.h"

namespace winport::testing {

class ScopedManualClock {
 public:
  ScopedManualClock() : clock_(std::make_shared<ManualClock>()), previous_(SetClock(clock_)) {}
  ~ScopedManualClock() { SetClock(std::move(previous_)); }
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;

  ManualClock& get() const { return *clock_; }
  ManualClock& operator*() const { return *clock_; }
  ManualClock* operator->() const { return clock_.get(); }

 private:
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_SCOPED_CLOCK_H_
