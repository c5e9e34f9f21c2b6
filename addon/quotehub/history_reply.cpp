/*
 * Decodes a history reply from its received bytes into lists of records for the screens. The reply
 * header gives the number of middle headers, each middle header describes one block, and the
 * blocks are read in turn from a shared data area. The offset returned for one block is where the
 * next one starts, so a block that cannot be measured makes the rest unreadable. Full records are
 * copied as they are; compact ones are expanded into a scratch buffer and then rearranged
 * according to the data type.
 */
#include "history_reply.h"

#include <array>

namespace quotehub {
namespace {

using winport::little_endian::Load32;
using winport::little_endian::Store32;

enum class Kind { kStock, kIndex, kUs };

constexpr std::size_t FullSize(Kind kind) { return kind == Kind::kUs ? 32 : 36; }

// `number` counts from 1, so field 4 is read at byte 12. This holds only while the fields before
// it are 4 bytes wide.
std::int32_t FieldOf(winport::ByteView record, int number) {
  return static_cast<std::int32_t>(Load32(record, static_cast<std::size_t>(number - 1) * 4));
}

void AppendDayData(ChartRecordList& list, winport::ByteView full) {
  ChartRecord day(kChartDayDataSize, 0);
  // Field 4 moves behind field 7 and field 8 is written twice. The nine values fill 36 of the 44
  // bytes and the rest keep their initial zeros. No field above 8 is used, so the 32-byte overseas
  // record is long enough too.
  const int order[] = {1, 2, 3, 5, 6, 7, 4, 8, 8};
  std::size_t at = 0;
  for (const int field : order) {
    Store32(day, at, static_cast<std::uint32_t>(FieldOf(full, field)));
    at += 4;
  }
  list.push_back(std::move(day));
}

void AppendCloseData(ChartRecordList& list, winport::ByteView full) {
  ChartRecord close(kJisuCloseDataSize, 0);
  for (int field = 1; field <= 4; ++field) {
    Store32(close, static_cast<std::size_t>(field - 1) * 4, static_cast<std::uint32_t>(FieldOf(full, field)));
  }
  list.push_back(std::move(close));
}

// The record built for the screen from one expanded record, by data type.
void AppendConverted(ChartRecordList& list, Kind kind, winport::ByteView full, std::int32_t data_type) {
  if (data_type == kDayRecords) {
    AppendDayData(list, full);
  } else if (kind == Kind::kIndex && data_type == kIndexCloseRecords) {
    AppendCloseData(list, full);
  }
}

std::int64_t GetKindDataList(ChartRecordList& list, Kind kind, winport::ByteView data, std::int64_t offset,
                             const MiddleHeader& header) {
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  if (header.count < 0 || offset < 0 || offset > size) return -1;
  if (header.data_type == kFullRecords) {
    const std::int64_t full = static_cast<std::int64_t>(FullSize(kind));
    // Dividing the remaining bytes avoids an overflowing product: with 100 bytes left and 36 per
    // record, two records fit and a count of 3 is refused.
    if (header.count > (size - offset) / full) return -1;
    for (std::int32_t i = 0; i < header.count; ++i) {
      const winport::ByteView record = data.sub(static_cast<std::size_t>(offset), static_cast<std::size_t>(full));
      list.emplace_back(record.data(), record.data() + record.size());
      offset += full;
    }
    return offset;
  }
  const FieldTable* table = FieldTableOf(header.code);
  const std::int64_t packed = PackedLength(header.mask, table);
  if (packed < 0) return -1;
  // A packed length of zero must not reach the division. Such records use up no data either, so
  // the fixed cap is what bounds the loop.
  if (packed == 0 ? header.count > kMaxEmptyRecords : header.count > (size - offset) / packed) return -1;
  const bool expanded = header.version >= 111 && header.version <= 116;
  // One buffer serves all records of the block. ExpandRecord fills its whole length each time,
  // zeros included, so nothing carries over from the record before.
  std::vector<unsigned char> scratch(table->full_size);
  for (std::int32_t i = 0; i < header.count; ++i) {
    const winport::ByteView source = data.sub(static_cast<std::size_t>(offset), static_cast<std::size_t>(packed));
    // The offset moves before the version check, so a skipped block still leaves the next one at
    // its right place.
    offset += packed;
    // A version this client cannot expand is consumed and not delivered.
    if (!expanded) continue;
    ExpandRecord(scratch, source, header.mask, *table);
    AppendConverted(list, kind, scratch, header.data_type);
  }
  return offset;
}

}  // namespace

std::optional<ReplyHeader> ReadReplyHeader(winport::ByteView header) {
  if (header.size() < 40) return std::nullopt;
  return ReplyHeader{static_cast<std::int32_t>(Load32(header, 4)), static_cast<std::int32_t>(Load32(header, 12))};
}

std::optional<std::vector<MiddleHeader>> ReadMiddleHeaders(winport::ByteView middles, std::int32_t count) {
  // Comparing with a quotient keeps a huge count from overflowing and from reserving memory: 100
  // bytes hold at most three 32-byte headers.
  if (count < 0 || static_cast<std::size_t>(count) > middles.size() / kMiddleHeaderSize) return std::nullopt;
  std::vector<MiddleHeader> headers;
  headers.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const winport::ByteView bytes = middles.sub(static_cast<std::size_t>(i) * kMiddleHeaderSize, kMiddleHeaderSize);
    MiddleHeader header;
    header.code = static_cast<std::int32_t>(Load32(bytes, 0));
    for (std::size_t b = 0; b < header.mask.size(); ++b) header.mask[b] = bytes.at(4 + b);
    header.version = static_cast<std::int32_t>(Load32(bytes, 8));
    header.count = static_cast<std::int32_t>(Load32(bytes, 12));
    header.data_type = static_cast<std::int32_t>(Load32(bytes, 20));
    headers.push_back(header);
  }
  return headers;
}

// Only these kinds are delivered. A kind such as 4 is refused even though it has a field table.
std::int64_t GetChartDataList(ChartRecordList& list, winport::ByteView data, std::int64_t offset,
                              const MiddleHeader& header) {
  switch (GetStockType(header.code)) {
    case 1:
    case 2: return GetKindDataList(list, Kind::kStock, data, offset, header);
    case 3: return GetKindDataList(list, Kind::kIndex, data, offset, header);
    case 9: return GetKindDataList(list, Kind::kUs, data, offset, header);
    default: return -1;
  }
}

std::optional<ChartResultList> DecodeChartReply(const std::vector<MiddleHeader>& headers, winport::ByteView data) {
  ChartResultList results;
  std::int64_t offset = 0;
  for (const MiddleHeader& header : headers) {
    // The list is added before the count is looked at, so result i belongs to header i even when a
    // block is empty. An empty block is skipped whatever its kind.
    ChartRecordList& list = results.emplace_back();
    if (header.count == 0) continue;
    offset = GetChartDataList(list, data, offset, header);
    // Lists already decoded are discarded too; the caller gets the whole reply or nothing.
    if (offset < 0) return std::nullopt;
  }
  return results;
}

}  // namespace quotehub
