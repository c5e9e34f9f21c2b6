/*
 * Keeps one process-wide offset from UTC, falling back to the host's zone while none is set, and
 * gets the system time by taking that offset off the clock's local milliseconds.
 */
#include "winport/os/system_time.h"

#include <time.h>

#include <atomic>
#include <climits>

#include "winport/os/clock.h"

namespace winport {

namespace {

// INT_MIN stands for "the host's zone".
std::atomic<int> g_offset_minutes{INT_MIN};

int HostOffsetMinutes() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace

void SetUtcOffsetMinutes(std::optional<int> minutes_east) {
  g_offset_minutes = minutes_east.value_or(INT_MIN);
}

int GetUtcOffsetMinutes() {
  const int settled = g_offset_minutes.load();
  return settled == INT_MIN ? HostOffsetMinutes() : settled;
}

SYSTEMTIME GetSystemTime() {
  // An offset of 540 takes off 540 * 60000 = 32400000 ms; the 64-bit factor keeps large offsets
  // from overflowing int.
  return LocalMsToSystemTime(GetClock().LocalMs() - std::int64_t{GetUtcOffsetMinutes()} * 60000);
}

}  // namespace winport
