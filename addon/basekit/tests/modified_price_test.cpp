// Modified prices on candle lists: which lines apply, the order candles are
// changed in, and the arithmetic of one price and one volume.
#include "modified_price.h"

#include <gtest/gtest.h>

#include <limits>

#include "basekit/basekit.h"
#include "winport/base/bytes.h"

namespace basekit {
namespace {

using winport::little_endian::Load32;

// Builds a record with the same value in all four prices and zeros in the bytes the adjustment
// does not use. The offsets are written out again here, so a changed offset in the code under test
// would show.
std::vector<unsigned char> Candle(std::int32_t date, std::int32_t price, std::uint32_t volume) {
  std::vector<unsigned char> candle(44, 0);
  winport::little_endian::Store32(candle, 4, static_cast<std::uint32_t>(date));
  for (const std::size_t at : {12u, 16u, 20u, 24u}) {
    winport::little_endian::Store32(candle, at, static_cast<std::uint32_t>(price));
  }
  winport::little_endian::Store32(candle, 28, volume);
  return candle;
}

std::int32_t Price(const std::vector<unsigned char>& candle, std::size_t at = 12) {
  return static_cast<std::int32_t>(Load32(candle, at));
}

TEST(ModifiedPrice, OnlyTheCandlesBehindTheEventDateChange) {
  const LineList lines{"10005930|40|20040219|2|1|"};
  // The candles run from newest to oldest. Only the third stands behind the event date: its prices
  // become 100 * 2 = 200 and its volume 1000 / 2 = 500.
  CandleList candles{Candle(20040301, 100, 1000), Candle(20040219, 100, 1000), Candle(20040101, 100, 1000)};
  ::ProcessModifyJuga(&lines, 10005930, &candles);
  EXPECT_EQ(Price(candles[0]), 100);
  EXPECT_EQ(Price(candles[1]), 100);
  for (const std::size_t at : {12u, 16u, 20u, 24u}) EXPECT_EQ(Price(candles[2], at), 200);
  EXPECT_EQ(Load32(candles[2], 28), 500u);
  EXPECT_EQ(Load32(candles[0], 28), 1000u);
}

TEST(ModifiedPrice, LinesApplyOnlyToTheirOwnInstrument) {
  // The code also stands inside the other lines, but not as their first field.
  const LineList lines{"110005930|30|20040219|2|1|", "20000001|30|10005930|2|1|", "10005930|30|-1|2|1|",
                       "10005930|30|20040219|3|1|"};
  CandleList candles{Candle(20040219, 100, 10), Candle(20040101, 100, 10)};
  ::ProcessModifyJuga(&lines, 10005930, &candles);
  // 100 * 3 = 300 comes from the last line alone; had the first applied too, the price would be
  // 600. The third line has the right acode but is dropped for its date of -1.
  EXPECT_EQ(Price(candles[1]), 300);
  EXPECT_EQ(Load32(candles[1], 28), 10u) << "kind 30 leaves the volume";
}

TEST(ModifiedPrice, NothingChangesWithoutLinesACodeOrASecondValue) {
  // Acode and date both match here, so the second value of 0 is the only thing that stops the
  // line. `lines` would double the price, so there the acode argument of 0 is what stops it.
  const LineList zero{"10005930|40|20040219|2|0|"};
  const LineList lines{"10005930|40|20040219|2|1|"};
  CandleList candles{Candle(20040219, 100, 10), Candle(20040101, 100, 10)};
  ::ProcessModifyJuga(&zero, 10005930, &candles);
  ::ProcessModifyJuga(nullptr, 10005930, &candles);
  ::ProcessModifyJuga(&lines, 0, &candles);
  EXPECT_EQ(Price(candles[1]), 100);
}

TEST(ModifiedPrice, EntriesCompoundInReverseLineOrder) {
  const LineList lines{"7|50|20040219|1|2|", "7|50|20040219|3|1|"};
  ModifyList entries;
  ::LoadModifyInfo(&lines, &entries, 7);
  ASSERT_EQ(entries.size(), 2u);
  // The second line stands in front and is applied first.
  EXPECT_EQ(entries[0].first, 3);
  CandleList candles{Candle(20040219, 1001, 1001), Candle(20040101, 1001, 1001)};
  ::ApplyModifiedPrice(&candles, &entries);
  // Line order would give other results: 1001 * 0.5 = 500.5 -> 500, * 3 = 1500 for the price, and
  // 1001 / 0.5 = 2002, / 3 = 667.33 -> 667 for the volume.
  EXPECT_EQ(Price(candles[1]), 1501);       // 1001 * 3 = 3003, * 0.5 = 1501.5
  EXPECT_EQ(Load32(candles[1], 28), 666u);  // 1001 / 3 = 333.67 -> 333, / 0.5 = 666
}

// The row with -7 fixes the rounding direction: -3.5 is cut toward zero to -3, where rounding down
// would give -4. The last row triples the largest int32, which must stay at the limit instead of
// wrapping.
TEST(ModifiedPrice, TheRatioIsSinglePrecisionAndTheProductDouble) {
  struct Case {
    std::int32_t price;
    std::int32_t first, second;
    std::int32_t expected;
  };
  // 1/3 as a float is 0.3333333432674408; 3000000 * that = 1000000.0298 -> 1000000.
  // 2/3 as a float is 0.6666666865348816; 999999 * that = 666666.02... -> 666666.
  for (const Case& c : std::vector<Case>{{3000000, 1, 3, 1000000},
                                         {999999, 2, 3, 666666},
                                         {-7, 1, 2, -3},
                                         {std::numeric_limits<std::int32_t>::max(), 3, 1,
                                          std::numeric_limits<std::int32_t>::max()}}) {
    EXPECT_EQ(AdjustPrice(c.price, ModifyRatio(c.first, c.second)), c.expected)
        << c.price << " * " << c.first << "/" << c.second;
  }
  // 4000000000 / 0.5 = 8000000000 exceeds the largest uint32, 4294967295.
  EXPECT_EQ(AdjustVolume(4000000000u, 0.5f), std::numeric_limits<std::uint32_t>::max()) << "clamped to 32 bits";
  // 3000000000 is above the largest int32, 2147483647; read as signed it would turn negative.
  EXPECT_EQ(AdjustVolume(3000000000u, 2.0f), 1500000000u) << "taken as unsigned";
}

TEST(ModifiedPrice, TheRatioOfValuesAbove2To24IsTheirQuotientRoundedOnce) {
  // 16777217 / 16777219 rounds to 1 - 2^-23; rounding each value to single
  // precision first (16777216 / 16777220) would give 1 - 2^-22.
  EXPECT_EQ(ModifyRatio(16777217, 16777219), 1.0f - 0x1p-23f);
  const LineList lines{"10005930|30|20040219|16777217|16777219|"};
  // The price is large enough to show a single step of the ratio: 2^-23 of 100000000 is about 12.
  // Rounding the operands first would give 99999976 instead of 99999988.
  CandleList candles{Candle(20040219, 100000000, 10), Candle(20040101, 100000000, 10)};
  ::ProcessModifyJuga(&lines, 10005930, &candles);
  EXPECT_EQ(Price(candles[1]), 99999988);  // 100000000 * (1 - 2^-23) = 99999988.08
}

TEST(ModifiedPrice, ParsingModifyDataStoresTheFieldsInEntryOrder) {
  std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
  ::ParsingModifyData("10005930|40|20040219|2|1|\n", &a, &b, &c, &d, &e);
  // The outputs are acode, kind, second value, first value and date, not the order of the line.
  // All five are non-zero here, so an output left at its initial 0 would fail.
  EXPECT_EQ(std::vector<std::int32_t>({a, b, c, d, e}), std::vector<std::int32_t>({10005930, 40, 1, 2, 20040219}));
}

}  // namespace
}  // namespace basekit
