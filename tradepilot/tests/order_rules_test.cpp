// The quantity, side and price rules of the signal engine, as tables.
#include <gtest/gtest.h>

#include "order_rules.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

using winport::cp949;

// The quantity is found by its place in the text: "Buy 2 at Market" with "3" gives 2 x 3 = "6". A
// missing second word or one that is no number gives "0" instead of an error.
TEST(OrderRulesTest, QuantityIsTheSecondWordTimesTheMultiplier) {
  struct Case {
    const char* order;
    const char* multiplier;
    const char* quantity;
  };
  static const Case kCases[] = {
      {"Buy 2 at Market", "3", "6"}, {"Sell 10 at 250.5 Limit", "1", "10"}, {"Buy", "3", "0"},
      {"Buy 2", "2", "4"},           {"Buy 2 at Market", "0", "0"},         {"Buy x at Market", "2", "0"},
      {"", "1", "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(OrderQuantity(c.order, c.multiplier), c.quantity);
  }
}

// The quantity reads as "%.0f" printed it: halves to the even whole, "-0"
// for small negatives, and values past 64-bit integers in full.
TEST(OrderRulesTest, QuantityIsRoundedAsPrintfRoundsIt) {
  // These words sit on the edges of rounding and range. Halves such as 2.5 show the rounding to
  // even ("2"), 1e19 lies above the largest signed 64-bit integer, and 9999999999999999 has no
  // exact double and becomes 10000000000000000.
  static const char* const kWords[] = {"0.5",  "1.5",   "2.5",     "3.5",            "-0.5", "-2.5", "-0.3",
                                       "0.49", "2.51",  "-1.5",    "-0",             "1e15", "4.5e15", "9.2e18",
                                       "1e19", "-1e19", "1.7e308", "123456789012.5", "0.1",  "7",
                                       "007",  "999999999999999", "9999999999999999"};
  static const char* const kMultipliers[] = {"1", "0.1", "0.5", "3", "-1", "02", " 2", ""};
  for (const char* word : kWords) {
    for (const char* multiplier : kMultipliers) {
      SCOPED_TRACE(std::string(word) + " x " + multiplier);
      // The expected product uses the same conversion as the texts themselves, so what this loop
      // pins down is the rounding and printing, over 23 x 8 = 184 pairs.
      const double product = winport::ToDouble(word) * winport::ToDouble(multiplier);
      EXPECT_EQ(OrderQuantity(std::string("Buy ") + word + " at Market", multiplier), winport::Format("%.0f", product));
    }
  }
}

TEST(OrderRulesTest, SideComesFromTheOrderType) {
  struct Case {
    const char* type;
    const char8_t* side;
  };
  // Leaving a short position is a buy and leaving a long one is a sell, so the side follows from
  // both letters. An empty type falls to the sell side.
  static const Case kCases[] = {{"LE", u8"매수"}, {"SX", u8"매수"}, {"SE", u8"매도"}, {"LX", u8"매도"}, {"", u8"매도"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(SignalSideText(c.type), cp949(c.side));
  }
}

// The deltas differ by kind, 0.05 for market, 0.10 for stop and 0.20 for limit, so a resulting
// price shows which one was used. The sell deltas are already negative and are added, not
// subtracted.
terminal::CStrategyData Strategy(const char8_t* market_type, const char8_t* stop_type, const char* stop_basis,
                                 const char8_t* limit_type, const char* limit_basis) {
  terminal::CStrategyData s("s");
  s.MarketOrderType = cp949(market_type);
  s.MarketBuyDelta = "0.05";
  s.MarketSellDelta = "-0.05";
  s.StopOrderType = cp949(stop_type);
  s.StopPriceType = stop_basis;
  s.StopBuyDelta = "0.10";
  s.StopSellDelta = "-0.10";
  s.LimitOrderType = cp949(limit_type);
  s.LimitPriceType = limit_basis;
  s.LimitBuyDelta = "0.20";
  s.LimitSellDelta = "-0.20";
  return s;
}

// From a fill of 256.35, a market order sent as a limit buys at 256.40 and sells at 256.30. On
// ORDERPRICE the base is the price in the order text, 250.00 + 0.20 = 250.20; if the text has
// none, the fill is used again, 256.35 + 0.20 = 256.55. Without a recognised kind word the price
// type stays empty and no delta is added.
TEST(OrderRulesTest, PriceRuleByKindBasisSideAndSymbolType) {
  struct Case {
    const char* name;
    const char8_t* market_type;
    const char8_t* limit_and_stop_type;
    const char* basis;
    const char* symbol;
    const char* order_type;
    const char* order;
    // The fill is in hundredths for a derivative, 25635 being 256.35, but in whole units for a
    // stock, 71000 being 71000.
    std::int32_t fill;
    const char8_t* price_type;
    const char* price;
    // Kept apart from the order's price because the two are formatted differently for a stock
    // without a kind word: "71000" in the order and "71000.00" here.
    const char* confirm_price;
  };
  static const Case kCases[] = {
      {"market to market order, sell", u8"시장가", u8"지정가", "FILLEDPRICE", "/KS9Z", "SE", "Sell 1 at Market", 25635,
       u8"시장가", "0", "0"},
      {"market as limit, buy", u8"지정가", u8"지정가", "FILLEDPRICE", "/KS9Z", "LE", "Buy 1 at Market", 25635,
       u8"지정가", "256.40", "256.40"},
      {"market as limit, sell", u8"지정가", u8"지정가", "ORDERPRICE", "/KS9Z", "LX", "Sell 1 at Market", 25635,
       u8"지정가", "256.30", "256.30"},
      {"market on a stock", u8"지정가", u8"지정가", "FILLEDPRICE", "005930", "LE", "Buy 1 at Market", 71000,
       u8"지정가", "71000.05", "71000.05"},
      {"limit filled price, buy", u8"지정가", u8"지정가", "FILLEDPRICE", "/KS9Z", "LE", "Buy 2 at 250.00 Limit", 25635,
       u8"지정가", "256.55", "256.55"},
      {"limit order price, buy", u8"지정가", u8"지정가", "ORDERPRICE", "/KS9Z", "LE", "Buy 2 at 250.00 Limit", 25635,
       u8"지정가", "250.20", "250.20"},
      {"limit order price, sell", u8"지정가", u8"지정가", "ORDERPRICE", "/KS9Z", "SE", "Sell 2 at 250.00 Limit", 25635,
       u8"지정가", "249.80", "249.80"},
      {"limit order price missing", u8"지정가", u8"지정가", "ORDERPRICE", "/KS9Z", "LE", "Buy 2 at Limit", 25635,
       u8"지정가", "256.55", "256.55"},
      {"limit to market order", u8"지정가", u8"시장가", "ORDERPRICE", "/KS9Z", "LE", "Buy 2 at 250 Limit", 25635,
       u8"시장가", "0", "0"},
      {"stop order price, buy", u8"지정가", u8"지정가", "ORDERPRICE", "/KS9Z", "SX", "Buy 1 at 251.00 Stop", 25635,
       u8"지정가", "251.10", "251.10"},
      {"stop filled price, sell", u8"지정가", u8"지정가", "FILLEDPRICE", "/KS9Z", "LX", "Sell 1 at 251.00 Stop", 25635,
       u8"지정가", "256.25", "256.25"},
      {"stop to market order on a stock", u8"지정가", u8"시장가", "FILLEDPRICE", "005930", "LE", "Buy 1 at 1 Stop", 71000,
       u8"시장가", "0", "0"},
      {"no kind word: signal price", u8"지정가", u8"지정가", "FILLEDPRICE", "/KS9Z", "LE", "Buy 1 next bar", 25635,
       u8"", "256.35", "256.35"},
      {"no kind word on a stock", u8"지정가", u8"지정가", "FILLEDPRICE", "005930", "LE", "Buy 1", 71000, u8"", "71000",
       "71000.00"},
      {"text begins with Market", u8"지정가", u8"지정가", "FILLEDPRICE", "/KS9Z", "LE", "Market 1", 25635, u8"",
       "256.35", "256.35"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Limit and stop share one setting and one basis, while the market kind has its own, so a case
    // can tell whether the right setting was consulted.
    const terminal::CStrategyData strategy =
        Strategy(c.market_type, c.limit_and_stop_type, c.basis, c.limit_and_stop_type, c.basis);
    CRequestOrder order;
    // The order's market field is still empty here, so a stock price keeps its decimals, as in
    // "71000.05".
    SetOrderPrice(order, strategy, c.symbol, c.order_type, c.order, c.fill);
    EXPECT_EQ(order.m_strPriceType, cp949(c.price_type));
    EXPECT_EQ(order.m_strPrice, c.price);
    EXPECT_EQ(order.m_strSignalType, c.order_type);
    EXPECT_EQ(order.m_strTradeType, SignalSideText(c.order_type));
    EXPECT_EQ(SignalPriceText(strategy, c.symbol, c.order_type, c.order, c.fill), c.confirm_price);
    // The market check and the price have to agree: "0" stands for a market order, and a mismatch
    // would confirm one kind of order while sending another.
    EXPECT_EQ(IsMarketBySetting(strategy, c.order), order.m_strPrice == "0" ? 1 : 0);
  }
}

TEST(OrderRulesTest, AStockMarketFieldWritesWholeNumbers) {
  const terminal::CStrategyData strategy = Strategy(u8"지정가", u8"지정가", "FILLEDPRICE", u8"지정가", "FILLEDPRICE");
  CRequestOrder order;
  // The field has to be set before SetOrderPrice, which consults it when formatting. The fill plus
  // the limit delta is 71000.20, and it comes out as "71000".
  order.m_strMarket = cp949(u8"주식");
  SetOrderPrice(order, strategy, "005930", "LE", "Buy 1 at 70000 Limit", 71000);
  EXPECT_EQ(order.m_strPrice, "71000");
  EXPECT_EQ(order.m_strSignalPrice, "71000");
}

}  // namespace
}  // namespace tradepilot
