/*
 * Rewrites candle prices and volumes in place from dated ratio lines. ProcessModifyJuga runs the
 * two steps in order: LoadModifyInfo parses the lines and keeps one instrument's entries in
 * reverse line order, then ApplyModifiedPrice makes one pass over the candles for each entry.
 * Every pass stores truncated integers that the next pass reads, so the order of the entries can
 * change the result.
 */
#include "modified_price.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "portfolio.h"
#include "winport/base/bytes.h"

namespace basekit {

namespace {

constexpr std::size_t kDate = 4;
constexpr std::size_t kPrices[] = {12, 16, 20, 24};
constexpr std::size_t kVolume = 28;
constexpr std::size_t kCandleFieldsEnd = 32;

template <typename T>
T Clamped(double value) {
  // A ratio of 0 with a volume of 0 gives 0/0, and casting NaN to an integer is undefined. An
  // infinite quotient is no NaN and ends at the upper bound below.
  if (std::isnan(value)) return 0;
  const double low = static_cast<double>(std::numeric_limits<T>::min());
  const double high = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::trunc(std::clamp(value, low, high)));
}

}  // namespace

float ModifyRatio(std::int32_t first, std::int32_t second) {
  // A double holds both values exactly, and a double quotient rounded to
  // single precision is the quotient rounded once.
  return static_cast<float>(static_cast<double>(first) / static_cast<double>(second));
}

std::int32_t AdjustPrice(std::int32_t price, float ratio) {
  return Clamped<std::int32_t>(static_cast<double>(price) * static_cast<double>(ratio));
}

std::uint32_t AdjustVolume(std::uint32_t volume, float ratio) {
  return Clamped<std::uint32_t>(static_cast<double>(volume) / static_cast<double>(ratio));
}

ModifyEntry SplitModifyLine(std::string_view line) {
  const PortfolioEntry fields = SplitFields(line);
  // The entry holds the last three fields in reverse: 10005930|40|20040219|2|1| becomes 10005930,
  // 40, 1, 2, 20040219.
  return {fields[0], fields[1], fields[4], fields[3], fields[2]};
}

void LoadModifyInfo(const LineList& lines, ModifyList& entries, std::int32_t acode) {
  for (const std::string& line : lines) {
    const ModifyEntry entry = SplitModifyLine(line);
    if (entry.acode != acode || entry.date == -1) continue;
    entries.insert(entries.begin(), entry);
  }
}

void ApplyModifiedPrice(CandleList& candles, const ModifyList& entries) {
  for (const ModifyEntry& entry : entries) {
    // This also skips lines whose fifth field is missing or no number, since those parse to 0.
    if (entry.second == 0) continue;
    const float ratio = ModifyRatio(entry.first, entry.second);
    const bool volume_too = entry.kind == 40 || entry.kind == 50;
    for (std::size_t i = 0; i < candles.size(); ++i) {
      // The size test must come first so that Load32 stays inside the record.
      if (candles[i].size() < kCandleFieldsEnd ||
          static_cast<std::int32_t>(winport::little_endian::Load32(candles[i], kDate)) != entry.date) {
        continue;
      }
      // Position in the list, not date, decides what changes; with the newest candle first these
      // are the older ones, and the dated candle keeps its values.
      for (std::size_t j = i + 1; j < candles.size(); ++j) {
        std::vector<unsigned char>& candle = candles[j];
        if (candle.size() < kCandleFieldsEnd) continue;
        for (const std::size_t at : kPrices) {
          const auto price = static_cast<std::int32_t>(winport::little_endian::Load32(candle, at));
          winport::little_endian::Store32(candle, at, static_cast<std::uint32_t>(AdjustPrice(price, ratio)));
        }
        if (volume_too) {
          winport::little_endian::Store32(candle, kVolume,
                                          AdjustVolume(winport::little_endian::Load32(candle, kVolume), ratio));
        }
      }
    }
  }
}

void ProcessModifyJuga(const LineList* lines, std::int32_t acode, CandleList& candles) {
  if (lines == nullptr || acode <= 0) return;
  ModifyList entries;
  LoadModifyInfo(*lines, entries, acode);
  ApplyModifiedPrice(candles, entries);
}

}  // namespace basekit
