// Waiting in tests without sleeping: pump this thread's loop until a
// condition holds, and run a blocking call on a worker while this thread
// pumps.
//
// A condition that this thread's messages make true is looked at after each
// message; one that another thread makes true needs that thread to wake this
// one (winport::Waker), or a blocking call that waits for it run through
// CallFromOtherThread.  The patience is real time, whatever clock winport
// runs on: it only ends a test that would otherwise wait for ever, and is no
// timing assertion, so it is generous.
#ifndef WINPORT_TESTING_PUMP_H_
#define WINPORT_TESTING_PUMP_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

#include "winport/ui/message_loop.h"
#include "winport/loop/thread.h"

namespace winport::testing {

inline constexpr std::chrono::milliseconds kPatience{10000};

// Wakes `waker` once `patience` of real time has passed, unless it is
// destroyed first.
class PatienceGuard {
 public:
  PatienceGuard(Waker waker, std::chrono::milliseconds patience) {
    thread_.Start([this, waker, patience](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any never;
      std::unique_lock<std::mutex> lock(mutex);
      // Ends early only when the guard is dismissed.
      if (!never.wait_for(lock, stop, patience, [] { return false; }) && !stop.stop_requested()) {
        expired_ = true;
        waker.Wake();
      }
    });
  }
  PatienceGuard(const PatienceGuard&) = delete;
  PatienceGuard& operator=(const PatienceGuard&) = delete;

  bool expired() const { return expired_; }

 private:
  std::atomic<bool> expired_{false};
  Thread thread_;  // declared last: stopped and joined before expired_ goes
};

// Handles this thread's messages until done() holds.  False when the
// patience ran out first.
inline bool PumpUntilPatient(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
  PatienceGuard guard(CurrentThreadWaker(), patience);
  bool met = false;
  // The guard is asked first, so a condition that became true unseen (no
  // wake-up came) still counts as a failure.
  PumpUntil([&] { return guard.expired() || (met = done()); });
  return met;
}

// Runs `call` on a worker while this thread handles its messages (so the call
// may send to this thread's windows), and returns its result.  The worker's
// end wakes this thread.
template <typename F>
auto CallFromOtherThread(F call) {
  decltype(call()) value{};
  Thread worker;
  worker.Start([&] { value = call(); });
  PumpUntil([&] { return !worker.running(); });
  worker.Join();
  return value;
}

}  // namespace winport::testing

#endif  // WINPORT_TESTING_PUMP_H_
