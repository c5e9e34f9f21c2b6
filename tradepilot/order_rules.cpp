/*
 * Works out one order's quantity, side, price type and price from a signal's text and the
 * strategy's settings. Decide holds the price rule and returns a decision, not a text;
 * SetOrderPrice writes it into an order and SignalPriceText formats it for display, so both follow
 * the same rule. The market setting is tried first, then the kind words in the order text choose
 * the price basis and the delta.
 */
#include "order_rules.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "order_util.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using terminal::CStrategyData;
using winport::cp949;

const std::string& MarketPriceType() {
  static const std::string text = cp949(u8"시장가");
  return text;
}

// The flags do not exclude each other: a text with both "Stop" and "Limit" sets both, and the
// caller decides which one counts.
struct Kinds {
  bool market;
  bool limit;
  bool stop;
};

Kinds KindsOf(std::string_view order_text) {
  return {order_text.find("Market") != std::string_view::npos, order_text.find("Limit") != std::string_view::npos,
          order_text.find("Stop") != std::string_view::npos};
}

bool IsBuy(std::string_view order_type) { return order_type == "LE" || order_type == "SX"; }

// How the price rule ends for one signal.
struct PriceDecision {
  enum Kind { kMarketOrder, kSignalPrice, kLimitPrice } kind;
  double price = 0;  // kLimitPrice only
};

// The order text between the first "at " and the kind word; "" when there is
// no such part.
std::string_view OrderPricePart(std::string_view order_text, std::string_view kind_word) {
  // In "Buy 1 at 250.50 Stop" the mark is found at 6, the price starts at 9 and the kind word at
  // 16, so the seven characters between them trim to "250.50".
  const std::size_t at = order_text.find("at ");
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + 3;
  const std::size_t to = order_text.find(kind_word, from);
  if (to == std::string_view::npos) return {};
  return winport::TrimView(order_text.substr(from, to - from));
}

PriceDecision Decide(const CStrategyData& strategy, std::string_view order_type, std::string_view order_text,
                     std::string_view signal_price) {
  // Comes first, so a signal that the settings turn into a market order never reaches the price
  // arithmetic.
  if (IsMarketBySetting(strategy, order_text)) return {PriceDecision::kMarketOrder};
  // A kind word counts only with some text in front of it, so position 0 is not enough. When no
  // word passes, the signal price stands and no delta is added.
  const auto after_first = [&order_text](std::string_view word) {
    const std::size_t at = order_text.find(word);
    return at != std::string_view::npos && at > 0;
  };
  if (!after_first("Market") && !after_first("Stop") && !after_first("Limit")) return {PriceDecision::kSignalPrice};

  const Kinds kinds = KindsOf(order_text);
  const bool buy = IsBuy(order_type);
  std::string_view basis;
  std::string_view kind_word;
  const std::string* delta = nullptr;
  // Market goes before stop and stop before limit, so a text with both "Stop" and "Limit" uses the
  // stop settings. Each branch sets `delta`, which the last line dereferences without a check.
  if (kinds.market) {
    basis = "FILLEDPRICE";
    kind_word = "Market";
    delta = buy ? &strategy.MarketBuyDelta : &strategy.MarketSellDelta;
  } else if (kinds.stop) {
    basis = strategy.StopPriceType;
    kind_word = "Stop";
    delta = buy ? &strategy.StopBuyDelta : &strategy.StopSellDelta;
  } else {
    basis = strategy.LimitPriceType;
    kind_word = "Limit";
    delta = buy ? &strategy.LimitBuyDelta : &strategy.LimitSellDelta;
  }
  // The signal price is the base unless the setting is ORDERPRICE and the order text yields a
  // price of its own.
  std::string_view base = signal_price;
  if (basis == "ORDERPRICE" && !kinds.market) {
    const std::string_view part = OrderPricePart(order_text, kind_word);
    if (!part.empty()) base = part;
  }
  // The delta is added for buys and sells alike, so only a negative setting lowers the price. A
  // base of "250.50" with a delta of "0.05" gives 250.55.
  return {PriceDecision::kLimitPrice, winport::ToDouble(base) + winport::ToDouble(*delta)};
}

// What "%.0f" prints, without a trip through printf for every order of a
// signal: the exact value rounded to the nearest whole, halves to even, as
// printf rounds in the default mode; "-0" for a small negative product, as
// printf prints it.  Values past a 64-bit integer still go to printf.
std::string WholeNumberText(double value) {
  constexpr double kIntegerLimit = 9.2e18;
  // Written as a negation so that NaN, which compares false, goes to printf too. The limit lies
  // just under the 64-bit maximum of about 9.22e18, which keeps the cast below in range.
  if (!(std::fabs(value) < kIntegerLimit)) return winport::Format("%.0f", value);
  const auto whole = static_cast<std::int64_t>(std::nearbyint(value));
  if (whole == 0 && std::signbit(value)) return "-0";
  // A 64-bit integer takes at most 20 characters with its sign, so to_chars has room enough. It
  // writes no NUL, hence the end pointer.
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  return std::string(digits, end);
}

}  // namespace

std::string OrderQuantity(std::string_view order_text, std::string_view multiplier) {
  const std::size_t first = order_text.find(' ');
  std::string_view word;
  if (first != std::string_view::npos) {
    const std::size_t next = order_text.find(' ', first + 1);
    // Without a second blank the word runs to the end of the text. "Buy 3 at 250.50 Stop" gives
    // "3", and a multiplier of "2" makes that "6".
    word = order_text.substr(first + 1, next == std::string_view::npos ? next : next - first - 1);
  }
  return WholeNumberText(winport::ToDouble(word) * winport::ToDouble(multiplier));
}

std::string SignalSideText(std::string_view order_type) {
  static const std::string buy = cp949(u8"매수");
  static const std::string sell = cp949(u8"매도");
  return IsBuy(order_type) ? buy : sell;
}

std::string SignalPrice(std::string_view symbol, std::int32_t fill_price) {
  if (COrderUtil::GetSymbolType(symbol) == StockTypeText()) return winport::Format("%d", fill_price);
  // A fill price of 25050 becomes "250.50" here, while a stock's 71500 stays "71500" above.
  return winport::Format("%.2f", fill_price * 0.01);
}

void SetOrderPrice(CRequestOrder& order, const CStrategyData& strategy, std::string_view symbol,
                   std::string_view order_type, std::string_view order_text, std::int32_t fill_price) {
  order.m_strSignalType = std::string(order_type);
  order.m_strTradeType = SignalSideText(order_type);
  const std::string signal_price = SignalPrice(symbol, fill_price);
  order.m_strSignalPrice = signal_price;
  // Remains the price when Decide settles on the signal price; m_strPriceType then stays as the
  // caller left it.
  order.m_strPrice = signal_price;
  const PriceDecision decision = Decide(strategy, order_type, order_text, signal_price);
  switch (decision.kind) {
    case PriceDecision::kMarketOrder:
      order.m_strPriceType = MarketPriceType();
      order.m_strPrice = std::string(1, '0');  // GCC 12 warns falsely on a one-character literal
      return;
    case PriceDecision::kSignalPrice:
      return;
    case PriceDecision::kLimitPrice:
      static const std::string limit = cp949(u8"지정가");
      // The decimals below follow the order's m_strMarket and not `symbol`, so the caller has to
      // fill that field before this call.
      order.m_strPriceType = limit;
      // Stocks trade in whole won, derivatives in hundredths.
      order.m_strPrice = winport::Format("%.*f", order.m_strMarket == StockTypeText() ? 0 : 2, decision.price);
      return;
  }
}

std::string SignalPriceText(const CStrategyData& strategy, std::string_view symbol, std::string_view order_type,
                            std::string_view order_text, std::int32_t fill_price) {
  const std::string signal_price = SignalPrice(symbol, fill_price);
  const PriceDecision decision = Decide(strategy, order_type, order_text, signal_price);
  switch (decision.kind) {
    case PriceDecision::kMarketOrder:
      return "0";
    case PriceDecision::kSignalPrice:
      // A stock's "71500" is shown as "71500.00", although the order itself carries it without
      // decimals.
      return winport::Format("%.2f", winport::ToDouble(signal_price));
    case PriceDecision::kLimitPrice:
      break;
  }
  return winport::Format("%.2f", decision.price);
}

// One matching kind is enough: a text with both "Stop" and "Limit" becomes a market order when
// only LimitOrderType says so, even though Decide would otherwise price it as a stop.
int IsMarketBySetting(const CStrategyData& strategy, std::string_view order_text) {
  const Kinds kinds = KindsOf(order_text);
  const std::string& market = MarketPriceType();
  return ((kinds.market && strategy.MarketOrderType == market) || (kinds.limit && strategy.LimitOrderType == market) ||
          (kinds.stop && strategy.StopOrderType == market))
             ? 1
             : 0;
}

}  // namespace tradepilot
