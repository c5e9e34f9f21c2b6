// The order TR's bytes against records written by hand from the layouts.
#include <gtest/gtest.h>

#include "order_tr.h"
#include "order_util.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

// The parts add up to 95 bytes: 3 + 1 + 10 + 4 + 20 + 12 + 1 + 9 + 6 + 2 + 7 + 20. Numbers are
// padded with zeros on the left and texts with blanks on the right, so one wrong width moves
// everything behind it.
TEST(OrderTrTest, ReadyOrderRecordPutsEveryFieldAtItsOffset) {
  ReadyOrderFields fields;
  fields.key = 7;
  fields.action = kActionSell;
  fields.account = "1234567831";
  fields.password = "pw12";
  fields.code = "101S3000";
  fields.price_type = kPriceTypeLimit;
  // The price travels as whole hundredths without a decimal point: "256.35" becomes 25635 and is
  // written as "000025635".
  fields.price_hundredths = PriceTextToHundredths("256.35");
  fields.quantity = 6;
  fields.media_code = "01";
  fields.original_order = 0;
  const std::string expected = std::string("007") + "1" + "1234567831" + "pw12" + std::string(20, ' ') +
                               "101S3000    " + "1" + "000025635" + "000006" + "01" + "0000000" +
                               std::string(20, ' ');
  ASSERT_EQ(expected.size(), kReadyOrderSize);
  EXPECT_EQ(EncodeReadyOrder(fields), expected);
  // The field comes back with its padding, so callers comparing codes have to trim it.
  EXPECT_EQ(ReadyOrderField(expected, ready_field::kCode), "101S3000    ");
  // A record too short to hold the field gives an empty text instead of a read past its end.
  EXPECT_EQ(ReadyOrderField("short", ready_field::kCode), "");
}

// Fifteen characters of account keep the first 10 and sixteen of code the first 12, so the record
// stays at its size and later fields keep their offsets.
TEST(OrderTrTest, LongTextsAreCutToTheirFieldAndAMarketPriceIsZeros) {
  ReadyOrderFields fields;
  fields.key = 999;
  fields.account = "123456789012345";
  fields.code = "ABCDEFGHIJKLMNOP";
  fields.price_hundredths = PriceTextToHundredths("0");
  const std::string record = EncodeReadyOrder(fields);
  ASSERT_EQ(record.size(), kReadyOrderSize);
  EXPECT_EQ(record.substr(4, 10), "1234567890");
  EXPECT_EQ(record.substr(38, 12), "ABCDEFGHIJKL");
  // No price type was set above, so this is the byte written for the default.
  EXPECT_EQ(record.substr(50, 1), "3");
  EXPECT_EQ(record.substr(51, 9), "000000000");
}

TEST(OrderTrTest, HeaderHoldsItsConstantsAndTheCount) {
  // The user name and the second text are one character too long on purpose; the header must cut
  // them to 8 and 1.
  OrderTrHeaderFields fields{"trader01x", "1a", "01", "10.0.0.5", "203.0.113.9", 3};
  const std::string header = EncodeOrderTrHeader(fields);
  // Starting from blanks makes the comparison cover the gaps between fields too. Each replacement
  // is as long as the range it replaces, otherwise the offsets after it would shift.
  std::string expected(254, ' ');
  expected.replace(10, 8, "trader01");
  expected.replace(18, 1, "1");
  expected.replace(19, 3, "000");
  expected.replace(22, 2, "01");
  expected.replace(32, 15, "10.0.0.5       ");
  expected.replace(47, 15, "203.0.113.9    ");
  expected.replace(62, 4, "0599");
  expected.replace(70, 3, "000");
  expected.replace(129, 1, "F");
  expected.replace(154, 1, "0");
  expected.replace(250, 4, "0003");
  EXPECT_EQ(header, expected);
}

// The buffer is sized for the reply, whose records take 138 bytes against 95 in the request: 254 +
// 3 x 138 = 668, and 254 + 15 x 138 = 2324. The records end at 254 + 3 x 95 = 539; the remaining
// 129 bytes and one more behind the counted length are zeros, 130 in all.
TEST(OrderTrTest, BodyOfThreeRecordsIsLaidOutForTheReplySize) {
  const std::vector<std::string> records = {std::string(95, 'a'), std::string(95, 'b'), std::string(95, 'c')};
  const std::string body = BuildOrderTrBody({}, records);
  ASSERT_EQ(OrderTrBodyLength(3), 668u);
  ASSERT_EQ(body.size(), 669u);
  // The header fields were passed as {}, so the count written here comes from the list of records.
  EXPECT_EQ(body.substr(250, 4), "0003");
  EXPECT_EQ(body.substr(254, 95), records[0]);
  EXPECT_EQ(body.substr(349, 95), records[1]);
  EXPECT_EQ(body.substr(444, 95), records[2]);
  EXPECT_EQ(body.substr(539), std::string(130, '\0'));
  EXPECT_EQ(OrderTrBodyLength(15), 2324u);
}

TEST(OrderTrTest, RecordsAreFittedToTheirPlaceInTheBody) {
  // A double-byte character that would straddle the record's end is left out.
  const std::string cut = std::string(94, 'c') + "\xB0\xA1";
  // The first of the two bytes would land on the record's last place, index 94, and the second
  // outside it. Both are dropped and a blank fills the place, since half a character would garble
  // the text.
  const std::vector<std::string> records = {"short", std::string(96, 'b'), cut};
  const std::string body = BuildOrderTrBody({}, records);
  ASSERT_EQ(body.size(), OrderTrBodyLength(3) + 1);
  EXPECT_EQ(body.substr(254, 95), "short" + std::string(90, ' '));
  EXPECT_EQ(body.substr(349, 95), std::string(95, 'b'));
  EXPECT_EQ(body.substr(444, 95), std::string(94, 'c') + " ");
  EXPECT_EQ(body.substr(539), std::string(130, '\0'));
}

// A reply block written by hand: header with the error flag, the count,
// then records of key, number, error code, result flag and message.
std::string ReplyRecord(std::string_view key, std::string_view number, std::string_view code, std::string_view flag,
                        std::string_view message) {
  // Offsets are key 0, number 25, code 32, flag 36 and message 38. The key, code and flag must be
  // passed at their full widths of 3, 4 and 2, or the fields behind them move.
  std::string record(138, ' ');
  record.replace(0, 3, key);
  // Replacing as many bytes as the number has lets a short or empty one leave blanks behind it.
  record.replace(25, number.size(), number);
  record.replace(32, 4, code);
  record.replace(36, 2, flag);
  record.replace(38, message.size(), message);
  return record;
}

std::string ReplyBlock(char error_flag, std::string_view count, const std::vector<std::string>& records) {
  std::string block(250, ' ');
  // The header's error flag is at offset 165; the count follows at 250 and the first record at
  // 254.
  block[165] = error_flag;
  block += count;
  for (const std::string& record : records) block += record;
  return block;
}

// The key is read as a number, "007" giving 7, whereas the order number stays text with its zeros
// and the message is trimmed.
TEST(OrderReplyTest, ReadsEachRecordsNumberCodeAndMessage) {
  const std::string block = ReplyBlock('0', "0002", {ReplyRecord("007", "0001234", "0000", "00", " accepted "),
                                                     ReplyRecord("012", "0001235", "0000", "00", "ok")});
  const auto reply = DecodeOrderReply(block);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->all_refused);
  ASSERT_EQ(reply->records.size(), 2u);
  EXPECT_EQ(reply->records[0].key, 7);
  EXPECT_EQ(reply->records[0].order_number, "0001234");
  EXPECT_EQ(reply->records[0].message, "accepted");
  EXPECT_FALSE(reply->records[0].refused);
  EXPECT_EQ(reply->records[1].key, 12);
}

// Either flag is enough to refuse a record. The error code does not decide it: the accepted case
// carries "9999" as well and is still not refused.
TEST(OrderReplyTest, RefusalComesFromTheHeaderOrTheRecordsOwnFlag) {
  struct Case {
    const char* name;
    char header_flag;
    const char* record_flag;
    bool refused;
  };
  static const Case kCases[] = {
      {"accepted", '0', "00", false},
      {"header refuses all", '1', "00", true},
      {"record refuses itself", '0', "01", true},
      {"record flag with blank", '0', " 1", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto reply = DecodeOrderReply(ReplyBlock(c.header_flag, "0001", {ReplyRecord("001", "", "9999", c.record_flag, "x")}));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->records.size(), 1u);
    EXPECT_EQ(reply->records[0].refused, c.refused);
    EXPECT_EQ(reply->records[0].error_code, "9999");
  }
}

// More than 250 bytes are needed for a reply to be decoded at all. The number of records is then
// the smaller of the count and the whole records present, and a negative or cut-off count reads as
// none: "0003" with one record gives 1, and 50 bytes of a second record are dropped.
TEST(OrderReplyTest, NeverReadsPastTheData) {
  struct Case {
    const char* name;
    std::string block;
    bool decoded;
    std::size_t records;
  };
  const std::string one = ReplyRecord("001", "1", "0000", "00", "m");
  const Case kCases[] = {
      {"exactly the header", std::string(250, ' '), false, 0},
      {"shorter than the header", std::string(10, ' '), false, 0},
      {"count only", ReplyBlock('0', "0003", {}), true, 0},
      {"count above the records", ReplyBlock('0', "0003", {one}), true, 1},
      {"a partial record", ReplyBlock('0', "0002", {one}) + one.substr(0, 50), true, 1},
      {"count cut", std::string(250, ' ') + "00", true, 0},
      {"negative count", ReplyBlock('0', "-001", {one}), true, 0},
      {"count below the records", ReplyBlock('0', "0001", {one, one}), true, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto reply = DecodeOrderReply(c.block);
    ASSERT_EQ(reply.has_value(), c.decoded);
    if (reply) {
      EXPECT_EQ(reply->records.size(), c.records);
    }
  }
}

// Blanks around the symbol are ignored, then both length and content matter: "A05930" has six
// characters but is no stock because of its letter.
TEST(OrderUtilTest, SixDigitCodesAreStocksEverythingElseDerivatives) {
  struct Case {
    const char* symbol;
    bool stock;
  };
  static const Case kCases[] = {{"005930", true}, {" 005930 ", true}, {"/KS9Z", false}, {"101S3000", false},
                                {"00593", false}, {"0059301", false}, {"A05930", false}, {"", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(COrderUtil::GetSymbolType(c.symbol), winport::cp949(c.stock ? u8"주식" : u8"선물/옵션"));
  }
}

}  // namespace
}  // namespace tradepilot
