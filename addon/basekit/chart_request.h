// Building the chart request header and body records.
#ifndef BASEKIT_CHART_REQUEST_H_
#define BASEKIT_CHART_REQUEST_H_

#include <cstdint>

#include "addon/chart_packet.h"

namespace basekit {

// Cleared, then 3001, 5007, the four arguments at their offsets, the byte 1
// and the end mark FF 0D 0A.
void SetChartHeaderPacket(addon::_header_packet& header, std::int32_t a1, std::int32_t a2, std::int32_t a3,
                          std::int32_t a4);
// Cleared, then the six values in order; the second is the instrument's `acode`.
void SetChartBodyData(addon::_candle_request_body_data& body, std::int32_t b1, std::int32_t b2, std::int32_t b3,
                      std::int32_t b4, std::int32_t b5, std::int32_t b6);

}  // namespace basekit

#endif  // BASEKIT_CHART_REQUEST_H_
