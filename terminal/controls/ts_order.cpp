/*
 * Flattens a filled-order signal into the event's positional arguments.
 */
#include "terminal/controls/ts_order.h"

namespace terminal {

std::vector<winport::Variant> FilledOrderSignal::ToEventArgs() const {
  using winport::Variant;
  // Position alone identifies a value, so keep this sequence; both integers widen to 64 bits.
  return {Variant(symbol),    Variant(description), Variant(order_type), Variant(order),
          Variant(std::int64_t{fill_price}), Variant(fill_time1), Variant(fill_time2), Variant(system),
          Variant(signal),    Variant(workspace),   Variant(interval),   Variant(value12),
          Variant(value13),   Variant(value14),     Variant(std::int64_t{entry_id})};
}

}  // namespace terminal
