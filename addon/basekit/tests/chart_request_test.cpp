/*
 * Checks the chart request's header and body byte layout, with integers stored least significant
 * byte first.
 */
#include "chart_request.h"

#include <gtest/gtest.h>

#include "basekit/basekit.h"

namespace basekit {
namespace {

TEST(ChartRequestTest, HeaderMatchesTheBytesWrittenOutByHand) {
  addon::_header_packet header;
  // No expected byte is 0xAA, so one left unwritten would show.
  header.fill(0xAA);
  SetChartHeaderPacket(header, 1, 2, 0x01020304, -1);
  const addon::_header_packet expected{0xB9, 0x0B, 0,    0,    0x8F, 0x13, 0, 0, 1,    0,    0,    0,    2, 0,
                                       0,    0,    0,    0,    0,    0,    0, 0, 0,    0,    0x04, 0x03, 0x02, 0x01,
                                       0xFF, 0xFF, 0xFF, 0xFF, 1,    0,    0, 0, 0,    0xFF, 0x0D, 0x0A};
  EXPECT_EQ(header, expected);
}

TEST(ChartRequestTest, BodyHoldsTheSixValuesInOrder) {
  unsigned char body[24];
  ::SetChartBodyData(body, 1, 10005930, 3, 4, 5, -2);
  // Six four-byte values fill the 24 bytes: the second starts at 4, the sixth at 20.
  EXPECT_EQ(winport::little_endian::Load32(winport::ByteView(body, 24), 4), 10005930u);
  EXPECT_EQ(winport::little_endian::Load32(winport::ByteView(body, 24), 20), 0xFFFFFFFEu);
  EXPECT_EQ(body[0], 1);
}

}  // namespace
}  // namespace basekit
