// The simulated peers' codec against bytes written out by hand.
#include "sim_codec.h"

#include <gtest/gtest.h>

namespace searchsim {
namespace {

// The encoders are compared with literal bytes and offsets, so an encoder and a reader that share
// a mistake cannot hide it from each other. Client frames, which the codec otherwise only reads,
// are built with EncodeFrame and run through TakeFrame and the readers, including an incomplete
// frame and one with an impossible length.
TEST(SimCodecTest, ResultFrameLayout) {
  const Bytes frame = EncodeResult(0x0102, {{"005930", '2', 0x01020304}});
  const Bytes expected = {
      0xDE, 0x2B, 0x10, 0x00, 0x29, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,  // 11230, 16, 41
      0x02, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                          // code, count
      '0', '0', '5', '9', '3', '0', ' ', ' ', ' ', '2', 0x04, 0x03, 0x02, 0x01,  // record
      0xFF, 0x0D, 0x0A,
  };
  EXPECT_EQ(frame, expected);
  EXPECT_EQ(EncodeResult(7, {}, 5)[20], 5) << "a declared count replaces the true one";
}

TEST(SimCodecTest, RedirectPlacesHostAndPort) {
  const Bytes frame = EncodeRedirect("127.0.0.1", 0x1234);
  ASSERT_EQ(frame.size(), 1240u);
  EXPECT_EQ(FrameType(frame), packet_type::kRedirect);
  EXPECT_EQ(std::string(frame.begin() + 1196, frame.begin() + 1205), "127.0.0.1");
  EXPECT_EQ(frame[1205], 0);
  // The port starts at 1196 + 32 = 1228, low byte first.
  EXPECT_EQ(frame[1228], 0x34);
  EXPECT_EQ(frame[1229], 0x12);
}

TEST(SimCodecTest, ClientFramesAreTakenByTheirLength) {
  // 16 + 69 + 3 makes the 88 bytes that ReadLogin insists on. The three writes below hit the
  // starts of its fields.
  Bytes login = EncodeFrame(packet_type::kLogin, Bytes(69, 0));
  login[16] = 'u';
  login[48] = 'p';
  login[80] = 3;
  // The leading 1 lies in the four bytes ReadCondition skips; 9 lands at frame offset 20 and 2 at
  // 24.
  const Bytes condition = EncodeFrame(packet_type::kCondition, {1, 0, 0, 0, 9, 0, 0, 0, 2});
  Bytes pending = login;
  // The last byte is held back, so taking the login must leave exactly 27 of the condition's 28
  // bytes.
  pending.insert(pending.end(), condition.begin(), condition.end() - 1);

  bool malformed = false;
  const auto first = TakeFrame(pending, malformed);
  ASSERT_TRUE(first);
  const auto read = ReadLogin(*first);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->user, "u");
  EXPECT_EQ(read->password, "p");
  EXPECT_EQ(read->client_number, 3);
  EXPECT_FALSE(TakeFrame(pending, malformed)) << "the condition is not complete yet";
  EXPECT_FALSE(malformed);
  pending.push_back(0x0A);
  const auto second = TakeFrame(pending, malformed);
  ASSERT_TRUE(second);
  EXPECT_EQ(ReadCondition(*second)->code, 9);
  EXPECT_EQ(ReadCondition(*second)->kind, 2);

  // A declared total of 5 is below the minimum of 19, so the header is refused although the whole
  // frame is there.
  Bytes broken = EncodeFrame(packet_type::kHello, {}, 5);
  EXPECT_FALSE(TakeFrame(broken, malformed));
  EXPECT_TRUE(malformed);
}

}  // namespace
}  // namespace searchsim
