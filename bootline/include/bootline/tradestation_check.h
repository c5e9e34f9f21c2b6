// The TradeStation installation test, shared by the launcher (whether to
// register the TradeStation and grid controls after a download) and the
// automatic-order screen (its start-up gate).  The screen compiles this file
// into its own library, so the two deliverables never link each other.
//
// Reads the registry only; any thread may call it.
#ifndef BOOTLINE_TRADESTATION_CHECK_H_
#define BOOTLINE_TRADESTATION_CHECK_H_

namespace bootline {

// 1 when TradeStation is installed for the current user (its key under
// HKEY_CURRENT_USER opens), 0 when not.  No key stays open.
int IsTradeStationInstalled();

}  // namespace bootline

#endif  // BOOTLINE_TRADESTATION_CHECK_H_
