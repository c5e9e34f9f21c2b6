// The automatic clean-up of the order log at the screen's start: which days
// of the log are old enough to delete.  Pure; any thread may call it.
#ifndef TRADEPILOT_ORDER_LOG_CLEANUP_H_
#define TRADEPILOT_ORDER_LOG_CLEANUP_H_

#include <string>

#include "winport/base/types.h"

namespace tradepilot {

// Bounds of CUserDataMng::DeleteOrderLog, each "%Y%m%d" + "000000".
struct DeletionRange {
  std::string from;
  std::string to;
};

// From 1080 days before `now` up to (30 x `preserve_months` - 1) days before
// it.  The upper bound is never later than yesterday, so a preserve term of
// 0 or less (or one the store could not read as a number) keeps today's log.
DeletionRange OrderLogDeletionRange(const winport::SYSTEMTIME& now, int preserve_months);

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_LOG_CLEANUP_H_
