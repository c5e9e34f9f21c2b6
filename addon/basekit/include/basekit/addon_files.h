// The lists Basekit's file exports work on.  A portfolio entry is five int32
// (the first is its key); entry lists hold pointers to entries their caller
// owns.  A line list is the lines of a text file without their line ends.  A
// candle list holds _chart_day_data records (quotehub/chart_records.h).  A
// modified-price entry is one Modify.Dat line of one instrument.
#ifndef BASEKIT_ADDON_FILES_H_
#define BASEKIT_ADDON_FILES_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace basekit {

using PortfolioEntry = std::array<std::int32_t, 5>;
using EntryList = std::vector<PortfolioEntry*>;
using LineList = std::vector<std::string>;
using CandleList = std::vector<std::vector<unsigned char>>;

struct ModifyEntry {
  std::int32_t acode = 0;
  std::int32_t kind = 0;
  std::int32_t second = 0;
  std::int32_t first = 0;
  std::int32_t date = 0;
};
using ModifyList = std::vector<ModifyEntry>;

}  // namespace basekit

#endif  // BASEKIT_ADDON_FILES_H_
