// Decoding the blocks of a history reply: the middle headers, and the chart
// records of one block into the screens' records.
//
// A reply is a 40-byte header, its middle headers and one data block holding
// every block's records back to back.  The data carries no length of its own,
// so every decoder takes the bytes actually received and returns the offset
// after its block, or -1 when the block cannot be read: a negative count, a
// record that would pass the end of the data, a kind without records or
// without a field table, or too many records of no bytes.  -1 ends the reply.
// Pure functions; any thread.
#ifndef QUOTEHUB_HISTORY_REPLY_H_
#define QUOTEHUB_HISTORY_REPLY_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "compact_record.h"
#include "quotehub/chart_records.h"
#include "winport/base/bytes.h"

namespace quotehub {

inline constexpr std::size_t kMiddleHeaderSize = 32;
// Compact blocks whose mask names no field still count their records; more
// than this many records of no bytes is not a block any server sends.
inline constexpr std::int32_t kMaxEmptyRecords = 10'000;

enum DataType : std::int32_t { kFullRecords = 33000, kDayRecords = 32000, kIndexCloseRecords = 32027 };

struct MiddleHeader {
  std::int32_t code = 0;  // chart reply: the instrument's `acode`; master reply: its kind
  FieldMask mask{};
  std::int32_t version = 0;
  std::int32_t count = 0;
  std::int32_t data_type = 0;
};

// The header's type (offset 4) and its number of middle headers (offset 12);
// nothing for a header shorter than 40 bytes.
struct ReplyHeader {
  std::int32_t type;
  std::int32_t middle_count;
};
std::optional<ReplyHeader> ReadReplyHeader(winport::ByteView header);
// The `count` middle headers; nothing for a negative count or fewer bytes.
std::optional<std::vector<MiddleHeader>> ReadMiddleHeaders(winport::ByteView middles, std::int32_t count);

// Appends the block's records for the screen to `list`.
std::int64_t GetChartDataList(ChartRecordList& list, winport::ByteView data, std::int64_t offset,
                              const MiddleHeader& header);

// Every block of a chart reply, in order (an empty list for a block without
// records); nothing when a block cannot be read.
std::optional<ChartResultList> DecodeChartReply(const std::vector<MiddleHeader>& headers, winport::ByteView data);

}  // namespace quotehub

#endif  // QUOTEHUB_HISTORY_REPLY_H_
