// Feeds arbitrary history replies to the chart and master decoders.  The
// input is a count of middle headers (first byte), the middle headers, then
// the data block.  Every record handed on must have its record's size, and a
// decoded reply or master table must lie inside the data it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "history_reply.h"
#include "master_reply.h"

namespace {

bool IsRecordSize(std::size_t size) {
  return size == 36 || size == 32 || size == quotehub::kChartDayDataSize || size == quotehub::kJisuCloseDataSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const winport::ByteView input(data + 1, size - 1);
  const std::int32_t count = data[0] % 8;
  const auto middles = quotehub::ReadMiddleHeaders(input, count);
  if (!middles) return 0;
  const winport::ByteView block = input.sub(static_cast<std::size_t>(count) * quotehub::kMiddleHeaderSize, size);

  if (const auto results = quotehub::DecodeChartReply(*middles, block)) {
    if (results->size() != middles->size()) std::abort();
    for (const quotehub::ChartRecordList& list : *results) {
      for (const quotehub::ChartRecord& record : list) {
        if (!IsRecordSize(record.size())) std::abort();
      }
    }
  }

  addon::tagMasterCode master;
  quotehub::MasterStore store;
  std::int64_t offset = 0;
  for (const quotehub::MiddleHeader& header : *middles) {
    offset = store.ReadMasterList(master, block, offset, header);
    if (offset < 0) break;
    if (offset > static_cast<std::int64_t>(block.size())) std::abort();
  }
  return 0;
}
