// The signal engine's rules for one order: the quantity from the order text
// and the account's multiplier, the side from the signal's order type, and
// the price and price type from the strategy's settings for market, stop and
// limit signals.  SetOrderPrice fills an order; SignalPriceText gives the
// price the semi-automatic confirmation shows; IsMarketBySetting tells
// whether the strategy turns the signal into a market order.  Texts are
// CP949.  Pure; any thread.
#ifndef TRADEPILOT_ORDER_RULES_H_
#define TRADEPILOT_ORDER_RULES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "order_records.h"
#include "terminal/userstore/strategy_data.h"

namespace tradepilot {

// The second word of the order text times the multiplier, "%.0f"; "0" when
// the text has no second word.
std::string OrderQuantity(std::string_view order_text, std::string_view multiplier);

// "매수" for "LE" and "SX", "매도" for any other order type.
std::string SignalSideText(std::string_view order_type);

// The signal price: FillPrice itself for a stock symbol, else FillPrice / 100
// with two decimals.
std::string SignalPrice(std::string_view symbol, std::int32_t fill_price);

// Sets the signal type, side, signal price, price type and price of `order`.
void SetOrderPrice(CRequestOrder& order, const terminal::CStrategyData& strategy, std::string_view symbol,
                   std::string_view order_type, std::string_view order_text, std::int32_t fill_price);

// The price of the confirmation row: "0" for a market order, else the
// order's price, always with two decimals.
std::string SignalPriceText(const terminal::CStrategyData& strategy, std::string_view symbol,
                            std::string_view order_type, std::string_view order_text, std::int32_t fill_price);

// 1 when the strategy's settings make the signal a market order.
int IsMarketBySetting(const terminal::CStrategyData& strategy, std::string_view order_text);

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_RULES_H_
