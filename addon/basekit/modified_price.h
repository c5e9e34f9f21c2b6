// Modified-price adjustment of a candle list from the lines of Modify.Dat
// (acode|event kind|date|first value|second value|).
//
// A line applies only to the instrument whose acode is its first field.  For
// each entry with a second value, ratio = first ÷ second in single
// precision; every candle behind one dated the entry's date gets its four
// prices multiplied by the ratio (in double, truncated toward zero), and for
// event kinds 40 and 50 its volume (unsigned) divided by it; results are
// clamped to their 32-bit fields.  Several entries compound.  A candle is a
// _chart_day_data record (date at 4, prices at 12..24, volume at 28);
// records too short for those fields are left alone.
#ifndef BASEKIT_MODIFIED_PRICE_H_
#define BASEKIT_MODIFIED_PRICE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/addon_files.h"

namespace basekit {

// A line's fields: 1 acode, 2 kind, 3 date, 4 first value, 5 second value.
ModifyEntry SplitModifyLine(std::string_view line);
// The entries of `acode`, each put in front of `entries`; entries dated -1
// are dropped.
void LoadModifyInfo(const LineList& lines, ModifyList& entries, std::int32_t acode);
void ApplyModifiedPrice(CandleList& candles, const ModifyList& entries);
// Nothing for missing lines or acode <= 0.
void ProcessModifyJuga(const LineList* lines, std::int32_t acode, CandleList& candles);

// first ÷ second, the quotient rounded once to single precision (operands
// above 2^24 are not rounded before they are divided).
float ModifyRatio(std::int32_t first, std::int32_t second);
// One price or volume through the ratio, as the adjustment computes it.
std::int32_t AdjustPrice(std::int32_t price, float ratio);
std::uint32_t AdjustVolume(std::uint32_t volume, float ratio);

}  // namespace basekit

#endif  // BASEKIT_MODIFIED_PRICE_H_
