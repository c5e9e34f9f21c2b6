// Order notices of the user's accounts (real-time type 67): fills, partial
// fills and rejections settle the sent orders, the order log and the
// re-order entries.  UI thread.
#ifndef TRADEPILOT_ORDER_NOTICES_H_
#define TRADEPILOT_ORDER_NOTICES_H_

#include "terminal/commgate/tr_records.h"
#include "winport/base/types.h"

namespace tradepilot {

// Subscribes `window` to the notices of every account, in place of an
// earlier subscription of it.
void RegisterOrderNotices(winport::HWND window);

// One notice: its order's numbers, prices and quantities, then a fill, a
// partial fill or a rejection settles it.  A record without the notice's
// fields, or of an order not in the order list, is only logged.
void ProcessRealFill(const terminal::RealDataRecord* record);

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_NOTICES_H_
