/*
 * Pins the gateway's wire format byte by byte. The expected bytes are written out by hand, so an
 * error made alike in encoding and decoding would still show. The tests go from the 12-byte packet
 * header to the 36-byte TR header, then to the two short answers built from a received header, and
 * end with the digit fields that carry the lengths.
 */
#include "gateway/gateway_packet.h"

#include <gtest/gtest.h>

#include "bytes.h"

namespace bootline {
namespace {

using testing::ToBytes;
using testing::ToText;
using namespace std::string_literals;

TEST(GwHeaderTest, EncodesEachFieldAtItsOffset) {
  GwHeader header;
  header.type = 'M';
  header.sub_type = 'D';
  header.flags = kGwCompressed;
  header.body_length = 300;
  // Two lead bytes, type, sub type, flags, two more bytes and five length digits make 12. The
  // literal is split before the digits because \0 would take following digits as part of the
  // escape, and the s suffix keeps the zero bytes.
  EXPECT_EQ(ToText(EncodeGwHeader(header)), "\xFE\xFE" "MD\x02\0\0" "00300"s);
}

TEST(GwHeaderTest, DecodesHandWrittenHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<GwHeader> expected;
    GwHeaderFault fault;
  };
  // Each bad row breaks one thing only, so the reported fault has a single cause. The largest body
  // is 65512 bytes, which makes a packet of 65524 with its header.
  const Case cases[] = {
      {"poll", "\xFE\xFE" "PT\x00\x00\x00" "00000"s, GwHeader{'P', 'T', 0, {0, 0}, 0}, GwHeaderFault::kNone},
      {"largest body", "\xFE\xFE" "MT\x09\x01\x02" "65512"s, GwHeader{'M', 'T', 9, {1, 2}, 65512},
       GwHeaderFault::kNone},
      {"one too long", "\xFE\xFE" "MT\x00\x00\x00" "65513"s, std::nullopt, GwHeaderFault::kLength},
      {"blank in length", "\xFE\xFE" "MT\x00\x00\x00" " 0012"s, std::nullopt, GwHeaderFault::kLength},
      {"sign in length", "\xFE\xFE" "MT\x00\x00\x00" "-0012"s, std::nullopt, GwHeaderFault::kLength},
      {"wrong lead", "\xFE\xFD" "MT\x00\x00\x00" "00012"s, std::nullopt, GwHeaderFault::kLead},
      {"eleven bytes", "\xFE\xFE" "MT\x00\x00\x00" "0001"s, std::nullopt, GwHeaderFault::kShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The good rows expect this starting value too, so they hold whether or not the decoder writes
    // to it.
    GwHeaderFault fault = GwHeaderFault::kNone;
    EXPECT_EQ(DecodeGwHeader(ToBytes(c.bytes), &fault), c.expected);
    EXPECT_EQ(fault, c.fault);
  }
}

TEST(TrHeaderTest, EncodesAndDecodesTheHandWrittenBlock) {
  // Logon reply: kind 'L', enciphered, reply flag 0x40, byte 3 = 7, id 31/3,
  // code "VLLOGON ", request bytes "ABCDEFGHIJKL", byte 26 = 'x', 1234 bytes.
  const std::string bytes = "L\x01\x40\x07\x1F\x03" "VLLOGON " "ABCDEFGHIJKL" "x" "\0\0\0\0" "01234"s;
  TrHeader header;
  header.kind = 'L';
  header.tr_flags = kTrEnciphered;
  header.reply_flags = 0x40;
  header.copied_byte3 = 7;
  header.major_id = 31;
  header.minor_id = 3;
  header.tr_code = {'V', 'L', 'L', 'O', 'G', 'O', 'N', ' '};
  for (std::size_t i = 0; i < 12; ++i) header.request_fields[i] = static_cast<std::uint8_t>('A' + i);
  header.copied_byte26 = 'x';
  header.data_length = 1234;

  EXPECT_EQ(ToText(EncodeTrHeader(header)), bytes);
  EXPECT_EQ(DecodeTrHeader(ToBytes(bytes)), header);
  // The major id is the low byte, which gives 799.
  EXPECT_EQ(header.MajorMinorId(), 31 + 3 * 256);
}

TEST(TrHeaderTest, RefusesShortBlocksAndUnreadableLengths) {
  const std::string good = "T\0\0\0\1\0" "download" "            " "\0" "\0\0\0\0" "00010"s;
  EXPECT_TRUE(DecodeTrHeader(ToBytes(good)));
  // The block is 36 bytes long, so 35 is one too few.
  EXPECT_FALSE(DecodeTrHeader(ToBytes(good.substr(0, 35))));
  std::string letters = good;
  // Offset 33 is the middle one of the five length digits, which makes them "00x10".
  letters[33] = 'x';
  EXPECT_FALSE(DecodeTrHeader(ToBytes(letters)));
}

TEST(ControlPacketTest, PollIsEchoedWithAnEmptyLength) {
  // The answer keeps the type, the flags and the two bytes after them; only the length changes,
  // from 17 to 0.
  const Bytes poll = ToBytes("\xFE\xFE" "PT\x01\x05\x06" "00017"s);
  EXPECT_EQ(ToText(PollAnswer(poll)), "\xFE\xFE" "PT\x01\x05\x06" "00000"s);
}

TEST(ControlPacketTest, AcknowledgementIsTypeASubTypeTWithoutFlags) {
  // The two bytes after the flags are carried over, while the flags 0x0B are cleared.
  const Bytes received = ToBytes("\xFE\xFE" "MD\x0B\x05\x06" "01000"s);
  EXPECT_EQ(ToText(Acknowledgement(received)), "\xFE\xFE" "AT\x00\x05\x06" "00000"s);
}

TEST(LengthFieldTest, FiveDigitsBothWays) {
  constexpr winport::Field kField{0, 5};
  Bytes field(5);
  winport::PutDigits(field, kField, 42);
  EXPECT_EQ(ToText(field), "00042");
  EXPECT_EQ(ReadDigitField(field, kField), 42);
  // Four bytes cannot hold a five-digit field, so there is no value rather than a short read.
  EXPECT_EQ(ReadDigitField(ToBytes("0004"), kField), std::nullopt);
  // Digits only: what GetDigits would take as a signed or blank-filled number
  // is no length.
  for (const char* unreadable : {"-0012", "+0012", " 0012", "0012 "}) {
    SCOPED_TRACE(unreadable);
    EXPECT_EQ(ReadDigitField(ToBytes(unreadable), kField), std::nullopt);
  }
  EXPECT_EQ(winport::big_endian::Load32(ToBytes("\x00\x01\x02\x03"s), 0), 0x00010203u);
}

}  // namespace
}  // namespace bootline
