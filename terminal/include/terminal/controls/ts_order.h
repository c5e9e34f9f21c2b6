// Headless model of TradeStation's order control (CTSOrder): the source of
// filled-order events.
//
// The screen invokes method 1 once when automatic ordering starts; every call
// is recorded.  Tests and the demo fire the filled-order event (event 1 with
// fifteen values) to the control's parent with FireFilledOrder.  UI thread
// only.
#ifndef TERMINAL_CONTROLS_TS_ORDER_H_
#define TERMINAL_CONTROLS_TS_ORDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "winport/shell/activex_control.h"

namespace terminal {

namespace dispid {
constexpr int kTSOrderStart = 1;        // method, no arguments
constexpr int kTSOrderFilled = 1;       // event, fifteen values
}  // namespace dispid

// The fifteen values of the filled-order event, in their order.
struct FilledOrderSignal {
  std::string symbol;         // 1
  std::string description;    // 2
  std::string order_type;     // 3: "LE", "LX", "SE", "SX"
  std::string order;          // 4: e.g. "Buy 2 at Market"
  std::int32_t fill_price = 0;  // 5: hundredths
  std::string fill_time1;     // 6
  std::string fill_time2;     // 7
  std::string system;         // 8: strategy name, perhaps with "(parameters)"
  std::string signal;         // 9
  std::string workspace;      // 10
  std::string interval;       // 11
  std::string value12;        // 12-14
  std::string value13;
  std::string value14;
  std::int32_t entry_id = 0;  // 15

  // The event's argument list: texts, and 32-bit integers for values 5 and 15.
  std::vector<winport::Variant> ToEventArgs() const;
};

class CTSOrder : public winport::Control {
 public:
  void FireFilledOrder(const FilledOrderSignal& signal) { FireEvent(dispid::kTSOrderFilled, signal.ToEventArgs()); }
};

}  // namespace terminal

#endif  // TERMINAL_CONTROLS_TS_ORDER_H_
