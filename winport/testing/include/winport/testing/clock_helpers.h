// Helpers for tests that drive a ManualClock while another thread waits on it.
#ifndef WINPORT_TESTING_CLOCK_HELPERS_H_
#define WINPORT_TESTING_CLOCK_HELPERS_H_

#include <chrono>
#include <future>
#include <thread>

#include "winport/clock.h"

namespace winport::testing {

// Moves `clock` on in small steps until `result` is ready and returns it, so
// a waiter that started late still meets its deadline.
template <typename T>
T AdvanceUntilReady(ManualClock& clock, std::future<T>& result) {
  while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    clock.Advance(10);
    std::this_thread::yield();
  }
  return result.get();
}

}  // namespace winport::testing

#endif  // WINPORT_TESTING_CLOCK_HELPERS_H_
