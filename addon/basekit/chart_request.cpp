/*
 * Fills the two fixed-layout records of a chart request, writing numbers in little-endian order
 * into byte arrays that the caller owns.
 */
#include "chart_request.h"

#include "winport/base/bytes.h"

namespace basekit {

using winport::little_endian::Store16;
using winport::little_endian::Store32;

void SetChartHeaderPacket(addon::_header_packet& header, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                          std::int32_t a4) {
  namespace at = addon::header_packet;
  // Clearing comes first, so bytes that no store below reaches are zero and not leftovers.
  header.fill(0);
  Store16(header, at::kRequestKind, addon::PT_HISTORY_REQUEST);
  Store32(header, at::kType, addon::PT_CHART_DATA);
  Store32(header, at::kArg1, static_cast<std::uint32_t>(a1));
  Store32(header, at::kArg2, static_cast<std::uint32_t>(a2));
  Store32(header, at::kArg3, static_cast<std::uint32_t>(a3));
  Store32(header, at::kArg4, static_cast<std::uint32_t>(a4));
  header[at::kOne] = 1;
  header[at::kEnd] = 0xFF;
  header[at::kEnd + 1] = 0x0D;
  header[at::kEnd + 2] = 0x0A;
}

void SetChartBodyData(addon::_candle_request_body_data& body, std::int32_t b1, std::int32_t b2, std::int32_t b3,
                      std::int32_t b4, std::int32_t b5, std::int32_t b6) {
  const std::int32_t values[] = {b1, b2, b3, b4, b5, b6};
  // The values lie back to back at offsets 0, 4, 8, 12, 16 and 20, taking 24 bytes. The cast keeps
  // the bit pattern, so -1 is stored as four FF bytes.
  std::size_t offset = 0;
  for (const std::int32_t value : values) {
    Store32(body, offset, static_cast<std::uint32_t>(value));
    offset += 4;
  }
}

}  // namespace basekit
