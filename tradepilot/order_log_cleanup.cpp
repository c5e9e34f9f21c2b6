#include "order_log_cleanup.h"

#include <algorithm>
#include <cstdint>

#include "winport/os/clock.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
constexpr std::int64_t kOldestDays = 1080;

std::string DayStart(std::int64_t local_ms) {
  const winport::SYSTEMTIME day = winport::LocalMsToSystemTime(local_ms);
  return winport::Format("%04u%02u%02u000000", day.wYear, day.wMonth, day.wDay);
}

}  // namespace

DeletionRange OrderLogDeletionRange(const winport::SYSTEMTIME& now, int preserve_months) {
  const std::int64_t now_ms = winport::SystemTimeToLocalMs(now);
  // A term of 0 would give 30*0-1 = -1, i.e. tomorrow, and delete today's
  // orders; the log of today (and the days kept) is never deleted.
  const std::int64_t kept_days =
      std::max<std::int64_t>(30 * static_cast<std::int64_t>(std::max(preserve_months, 0)) - 1, 1);
  return DeletionRange{DayStart(now_ms - kOldestDays * kDayMs), DayStart(now_ms - kept_days * kDayMs)};
}

}  // namespace tradepilot
