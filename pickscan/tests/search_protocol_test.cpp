// The search packets against bytes written out by hand from the protocol's
// tables.
#include "search_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pickscan {
namespace {

using ByteVector = std::vector<std::uint8_t>;

ByteVector Join(std::initializer_list<ByteVector> parts) {
  ByteVector out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

ByteVector Zeros(std::size_t n) { return ByteVector(n, 0); }

// Pads a text with zeros to its field's width. A text longer than the width would be cut by the
// resize.
ByteVector Text(std::string_view text, std::size_t width) {
  ByteVector out(text.begin(), text.end());
  out.resize(width, 0);
  return out;
}

const ByteVector kTrailerBytes = {0xFF, 0x0D, 0x0A};

// The 16-byte header, two 32-byte texts, the 2-byte client number, 3 zeros and the 3-byte trailer
// add up to the 88 in the header. Client number 3 appears twice, as the prefix "0003" and as the
// bytes 03 00.
TEST(SearchProtocolTest, LoginCarriesTheFullNamePasswordAndClientNumber) {
  const ByteVector expected = Join({
      {0x11, 0x27, 0x10, 0x00, 0x58, 0x00, 0x00, 0x00}, Zeros(8),  // 10001, 16, 88
      Text("0003trader", 32),
      Text("pw!", 32),
      {0x03, 0x00}, Zeros(3),
      kTrailerBytes,
  });
  EXPECT_EQ(EncodeLogin(GetFullUsername(kClientNumber, "trader"), "pw!", kClientNumber), expected);
}

// The length is 16 for the header, 32 for the name, 45 zeros and 3 for the trailer, 96 in all. The
// name is passed here with its prefix already in place.
TEST(SearchProtocolTest, HelloCarriesTheFullName) {
  const ByteVector expected = Join({
      {0x1A, 0x27, 0x10, 0x00, 0x60, 0x00, 0x00, 0x00}, Zeros(8),  // 10010, 16, 96
      Text("0003trader", 32),
      Zeros(45),
      kTrailerBytes,
  });
  EXPECT_EQ(EncodeHello("0003trader"), expected);
}

// The 9-byte body is a constant 1 in four bytes, the code in four bytes with the lowest first, and
// the kind: 1 registers and 2 unregisters. With header and trailer that makes 28. Code -2 is sent
// in two's complement, as FE FF FF FF.
TEST(SearchProtocolTest, ConditionPacketsRegisterAndUnregister) {
  struct Case {
    const char* name;
    std::int32_t code;
    ConditionKind kind;
    ByteVector body;
  };
  const Case cases[] = {
      {"register", 0x01020304, ConditionKind::kRegister, {0x01, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x01}},
      {"unregister", 7, ConditionKind::kUnregister, {0x01, 0, 0, 0, 0x07, 0, 0, 0, 0x02}},
      {"negative code", -2, ConditionKind::kRegister, {0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector expected = Join({{0x0C, 0x2B, 0x10, 0x00, 0x1C, 0x00, 0x00, 0x00}, Zeros(8),  // 11020, 16, 28
                                      c.body, kTrailerBytes});
    const auto packet = EncodeCondition(c.code, c.kind);
    EXPECT_EQ(ByteVector(packet.begin(), packet.end()), expected);
  }
}

// An empty name gets no prefix, so it can still be told from a real one. The name with a zero byte
// is built with its length of 5, since the constructor would otherwise stop at the zero itself.
TEST(SearchProtocolTest, FullUsernameIsTheClientNumberAndTheName) {
  struct Case {
    const char* name;
    std::string username;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "kim", "0003kim"},
      {"empty stays empty", "", ""},
      {"ends at a zero byte", std::string("ab\0cd", 5), "0003ab"},
      {"27 bytes make 31", std::string(27, 'x'), "0003" + std::string(27, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetFullUsername(kClientNumber, c.username), c.expected);
  }
}

// Type and header length take two bytes each and the total length four: DE 2B reads as 0x2BDE. The
// total of 27 is the smallest result: 16 for the header, 8 for code and count, 3 for the trailer.
TEST(SearchProtocolTest, HeaderIsReadLittleEndian) {
  const ByteVector bytes = Join({{0xDE, 0x2B, 0x10, 0x00, 0x1B, 0x00, 0x00, 0x00}, Zeros(8)});
  const auto header = DecodeHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->type, PT_SEARCH_RESULT);
  EXPECT_EQ(header->header_length, 16);
  EXPECT_EQ(header->total_length, 27u);
  EXPECT_FALSE(DecodeHeader(std::span(bytes).first(15)));
}

// A redirect of `size` bytes naming `host_field` (32 bytes as given) and `port`.
ByteVector RedirectFrame(std::size_t size, const ByteVector& host_field, ByteVector port) {
  // The host takes bytes 1196 to 1227 and the port 1228 to 1231, so with the trailer 1235 bytes is
  // the smallest size whose fields do not overlap. The filler is not zero, so a host read past its
  // field would show.
  ByteVector frame(size, 0xAA);  // the bytes the client does not read
  std::copy(host_field.begin(), host_field.end(), frame.begin() + 1196);
  std::copy(port.begin(), port.end(), frame.begin() + 1228);
  std::copy(kTrailerBytes.begin(), kTrailerBytes.end(), frame.end() - 3);
  return frame;
}

// The header bytes hold only filler, so DecodeRedirect must go by the size alone. A host that
// fills all 32 bytes has no closing zero and must end at the field's edge. The port bytes 98 3A
// give 0x3A98, or 15000, and a port of -1 is passed on for the caller to judge.
TEST(SearchProtocolTest, RedirectNamesTheSearchServer) {
  struct Case {
    const char* name;
    ByteVector frame;
    std::optional<std::string> host;
    std::int32_t port;
  };
  const Case cases[] = {
      {"host ended by zero", RedirectFrame(1235, Text("10.1.2.3", 32), {0x98, 0x3A, 0, 0}), "10.1.2.3", 15000},
      {"host fills the field", RedirectFrame(1300, ByteVector(32, 'h'), {0x01, 0, 0, 0}), std::string(32, 'h'), 1},
      {"empty host", RedirectFrame(1235, Zeros(32), {0x50, 0, 0, 0}), "", 80},
      {"port read signed", RedirectFrame(1235, Text("a", 32), {0xFF, 0xFF, 0xFF, 0xFF}), "a", -1},
      {"shorter than its fields", RedirectFrame(1234, Text("a", 32), {0x50, 0, 0, 0}), std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto redirect = DecodeRedirect(c.frame);
    ASSERT_EQ(redirect.has_value(), c.host.has_value());
    if (!redirect) continue;
    EXPECT_EQ(redirect->host, *c.host);
    EXPECT_EQ(redirect->port, c.port);
  }
}

// Two records: market '1' then market '2'.
const ByteVector kRecordOne = {'0', '0', '5', '9', '3', '0', ' ', ' ', 'x', '1', 0xFF, 0x0D, 0x0A, 9};
// Byte 9 of a record is its market. The first record holds the trailer's bytes FF 0D 0A at 10 to
// 12, so a decoder that searched for the trailer instead of using the lengths would stop inside
// it.
const ByteVector kRecordTwo = {'1', '2', '3', '4', '5', '6', ' ', ' ', 'y', '2', 0, 0, 0, 0};

// A result frame for condition 100 whose header names `total` bytes.
ByteVector ResultFrame(std::uint8_t total, ByteVector count, std::initializer_list<ByteVector> records) {
  // The total is written as given and not worked out, so callers must pass 27 plus 14 for each
  // record: 41 for one, 55 for two.
  ByteVector frame = Join({{0xDE, 0x2B, 0x10, 0x00, total, 0x00, 0x00, 0x00}, Zeros(8), {0x64, 0, 0, 0}, count});
  for (const auto& record : records) frame.insert(frame.end(), record.begin(), record.end());
  frame.insert(frame.end(), kTrailerBytes.begin(), kTrailerBytes.end());
  return frame;
}

// The count must equal the bytes between head and trailer divided by 14, with nothing left over: a
// total of 55 leaves 28, so only 2 is accepted. The 7 stray bytes are refused although their count
// of 0 matches the number of whole records.
TEST(SearchProtocolTest, ResultsAreReadOnlyWhenTheCountMatchesTheLength) {
  struct Case {
    const char* name;
    ByteVector frame;
    std::optional<std::int32_t> count;
  };
  const Case cases[] = {
      {"two records", ResultFrame(55, {2, 0, 0, 0}, {kRecordOne, kRecordTwo}), 2},
      {"no record", ResultFrame(27, {0, 0, 0, 0}, {}), 0},
      {"count above the records", ResultFrame(41, {2, 0, 0, 0}, {kRecordOne}), std::nullopt},
      {"count below the records", ResultFrame(55, {1, 0, 0, 0}, {kRecordOne, kRecordTwo}), std::nullopt},
      {"negative count", ResultFrame(27, {0xFF, 0xFF, 0xFF, 0xFF}, {}), std::nullopt},
      {"part of a record", ResultFrame(34, {0, 0, 0, 0}, {ByteVector(7, 'z')}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = DecodeResult(c.frame);
    ASSERT_EQ(result.has_value(), c.count.has_value());
    if (!result) continue;
    EXPECT_EQ(result->code, 100);
    EXPECT_EQ(result->count, *c.count);
    EXPECT_EQ(result->records.size(), 14u * *c.count);
    EXPECT_EQ(result->body.size(), c.frame.size() - 16);
    // The body is a view into the frame, trailer included, and not a copy. The frame must outlive
    // the decoded result.
    EXPECT_EQ(result->body.data(), c.frame.data() + 16);
  }
  const ByteVector empty = ResultFrame(27, {0, 0, 0, 0}, {});
  EXPECT_FALSE(DecodeResult(Bytes(empty).first(26)));
}

// The output is the code, a new count and the matching records, without header or trailer. A
// market with no records still gives the 8-byte head with count 0, not an empty output.
TEST(SearchProtocolTest, FilteringKeepsOneMarketsRecordsInOrder) {
  const ByteVector frame = ResultFrame(69, {3, 0, 0, 0}, {kRecordOne, kRecordTwo, kRecordOne});
  const auto result = DecodeResult(frame);
  ASSERT_TRUE(result);
  struct Case {
    const char* name;
    char market;
    ByteVector expected;
  };
  const Case cases[] = {
      {"market one", '1', Join({{0x64, 0, 0, 0, 2, 0, 0, 0}, kRecordOne, kRecordOne})},
      {"market two", '2', Join({{0x64, 0, 0, 0, 1, 0, 0, 0}, kRecordTwo})},
      {"no record of the market", '3', {0x64, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector out(8192, 0xEE);
    const std::size_t written = FilterResultByMarket(*result, c.market, out);
    EXPECT_EQ(ByteVector(out.begin(), out.begin() + written), c.expected);
  }
}

// Only whole records are written, and the count is that of the records that fitted. With 23 bytes
// of room the head takes 8 and one record 14, and the last byte stays unused. Below 8 bytes
// nothing is written, not even part of the head.
TEST(SearchProtocolTest, FilteringWritesNoMoreThanTheOutputHolds) {
  const ByteVector frame = ResultFrame(55, {2, 0, 0, 0}, {kRecordOne, kRecordOne});
  const auto result = DecodeResult(frame);
  ASSERT_TRUE(result);
  struct Case {
    const char* name;
    std::size_t room;
    ByteVector expected;
  };
  const Case cases[] = {
      {"no room", 0, {}},
      {"less than the head", 7, {}},
      {"the head only", 8, {0x64, 0, 0, 0, 0, 0, 0, 0}},
      {"one record and a byte", 23, Join({{0x64, 0, 0, 0, 1, 0, 0, 0}, kRecordOne})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The output is the front of a larger buffer, so a write past it shows.
    ByteVector buffer(64, 0xEE);
    const std::size_t written = FilterResultByMarket(*result, '1', std::span(buffer).first(c.room));
    EXPECT_EQ(ByteVector(buffer.begin(), buffer.begin() + written), c.expected);
    // The check starts at written and not at the end of the room, so it also covers room that was
    // offered but not used.
    EXPECT_TRUE(std::all_of(buffer.begin() + written, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
  }
}

// The window is in bytes 0 to 3, the code in 4 to 7 and the market in byte 8. C8 00 00 00 gives
// code 200.
TEST(SearchProtocolTest, RegistrationRecordIsReadLittleEndian) {
  const ByteVector record = {0x02, 0x00, 0x01, 0x00, 0xC8, 0x00, 0x00, 0x00, '2'};
  const auto registration = DecodeRegistration(record);
  ASSERT_TRUE(registration);
  EXPECT_EQ(registration->window, 0x00010002u);
  EXPECT_EQ(registration->code, 200);
  EXPECT_EQ(registration->market, '2');
  EXPECT_FALSE(DecodeRegistration(Bytes(record).first(8))) << "one byte short";
}

}  // namespace
}  // namespace pickscan
