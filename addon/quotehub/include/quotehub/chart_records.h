// The records a chart reply hands to the requesting screen: p6 of
// BUS_CHART_REPLY is a ChartResultList, one list per block of the reply in
// order, each record the bytes of one little-endian record:
//   - full records (data type 33000) as they came: stock 36 bytes (f1..f9),
//     index 36 (f1..f8, a byte, 3 bytes), overseas 32 (f1..f8);
//   - _chart_day_data, 44 bytes: f1, f2, f3, f5, f6, f7, f4, f8, f8, 8 zeros;
//   - _jisu_close_data, 16 bytes: f1..f4 of the index record.
// Each list owns its records; the manager frees them after the call.
#ifndef QUOTEHUB_CHART_RECORDS_H_
#define QUOTEHUB_CHART_RECORDS_H_

#include <cstddef>
#include <vector>

namespace quotehub {

inline constexpr std::size_t kChartDayDataSize = 44;
inline constexpr std::size_t kJisuCloseDataSize = 16;

using ChartRecord = std::vector<unsigned char>;
using ChartRecordList = std::vector<ChartRecord>;
using ChartResultList = std::vector<ChartRecordList>;

}  // namespace quotehub

#endif  // QUOTEHUB_CHART_RECORDS_H_
