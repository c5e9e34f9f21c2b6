// The balance query TR's descriptor and body byte by byte for both senders,
// the account as it is sent, and the reply rows named by their output ids.
#include "balance_tr.h"

#include <gtest/gtest.h>

namespace tradepilot {
namespace {

// '$', 8511, "0100", 16 blanks, '0', 0x40, 81 blanks.
std::string Head(std::string_view length) {
  return "$0000008511" "0100" + std::string(16, ' ') + "0" "\x40" + std::string(81, ' ') + std::string(length);
}

const std::string kSquareOutputs = "\x1F" "9201" "\x1F" "9001" "\x1F" "302" "\x1F" "946" "\x1F" "1142"
                                   "\x1F" "10" "\x1F" "13000" "\x1F" "13001" "\x1F" "930" "\x1F" "933";
const std::string kGroupOutputs = "\x1F" "9201" "\x1F" "9001" "\x1F" "302" "\x1F" "946" "\x1F" "10"
                                  "\x1F" "13000" "\x1F" "13001" "\x1F" "930" "\x1F" "933" "\x1F" "931";

TEST(BalanceTrTest, BodyOfEachSenderByteForByte) {
  struct Case {
    const char* name;
    const BalanceQuery& query;
    std::string expected_without_zero;
  };
  const std::string square_input = "9001" "\x7F" "1234567831";
  const std::string group_input = "9201" "\x7F" "1234567831";
  const Case kCases[] = {
      // The forced square counts the output list alone: 46 bytes.
      {"square", kSquareBalanceQuery, Head("00046") + square_input + kSquareOutputs},
      // The group-balance page counts both lists: 15 + 45.
      {"group", kGroupBalanceQuery, Head("00060") + group_input + kGroupOutputs},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string body = BuildBalanceBody(c.query, "1234567831");
    EXPECT_EQ(body, c.expected_without_zero + std::string(1, '\0'));
    const auto info = BuildBalanceRequest(0x4321, 12, c.query, "1234567831");
    EXPECT_EQ(info->body, body);
    EXPECT_EQ(info->body_length, body.size() - 1) << "the zero byte is not counted";
  }
}

TEST(BalanceTrTest, DescriptorOfEachSender) {
  struct Case {
    const char* name;
    const BalanceQuery& query;
    winport::BYTE option1;
    winport::BYTE request_kind;
  };
  const Case kCases[] = {{"square", kSquareBalanceQuery, 0x80, 3}, {"group", kGroupBalanceQuery, 1, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto info = BuildBalanceRequest(0x4321, 12, c.query, "1234567831");
    EXPECT_EQ(info->request_type, 'U');
    EXPECT_EQ(info->option1, c.option1);
    EXPECT_EQ(info->option2, 2);
    EXPECT_EQ(info->option3, 0);
    EXPECT_EQ(info->window_id, 12);
    EXPECT_EQ(info->request_kind, c.request_kind);
    EXPECT_EQ(std::string(info->tr_code, 8), "JANGO001");
    EXPECT_EQ(info->zero, 0);
    EXPECT_EQ(std::string(info->screen_no, 6), "059900");
    EXPECT_EQ(std::string(info->screen_no2, 6), "059900");
    EXPECT_EQ(info->param1, 30);
    EXPECT_EQ(info->param2, 0);
    EXPECT_EQ(info->reply_windows, std::vector<winport::HWND>{0x4321});
    EXPECT_TRUE(info->list2.empty());
    EXPECT_TRUE(info->list3.empty());
    EXPECT_TRUE(info->texts.empty());
    EXPECT_TRUE(info->list5.empty());
  }
}

TEST(BalanceTrTest, AccountAsSent) {
  struct Case {
    const char* given;
    const char* sent;
  };
  const Case kCases[] = {
      {"12345678", "1234567831"},     // eight digits get the product code
      {"1234-5678", "1234567831"},    // so do eight once the dash is gone
      {"1234567801", "1234567801"},   // ten stay as they are
      {"123-45-67890", "1234567890"},
      {"1234567", "1234567"},         // not eight: nothing added
      {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(BalanceAccount(c.given), c.sent) << c.given;
  // The body carries the account as it is given.
  const std::string body = BuildBalanceBody(kSquareBalanceQuery, BalanceAccount("1234-5678"));
  EXPECT_EQ(body.substr(119, 15), "9001" "\x7F" "1234567831");
}

TEST(BalanceTrTest, ReplyRowsAreNamedByTheQuerysOutputIds) {
  terminal::TR_REPLY_INFO reply;
  reply.rows = {
      {"1234567831", "101S3000", "F 2603", " 매도 ", "255.10", "256.00", "-900", "-0.35", "2", "2"},
      {"1234567831", "201S3250"},  // cut short
      {"1111111131", "301S3250", "P 3250", "매수", "1.00", "1.20", "100", "20.00", "5", "4", "extra"},
  };
  const std::vector<BalanceRow> rows = ReadBalanceRows(reply, kSquareBalanceQuery);
  ASSERT_EQ(rows.size(), 3u) << "every row keeps its place, also an incomplete one";
  EXPECT_TRUE(rows[0].complete);
  EXPECT_EQ(rows[0].Field(balance_field::kAccount), "1234567831");
  EXPECT_EQ(rows[0].Field(balance_field::kSide), " 매도 ");
  EXPECT_EQ(rows[0].Field(balance_field::kAveragePrice), "255.10");
  EXPECT_EQ(rows[0].Field(balance_field::kCurrentPrice), "256.00");
  EXPECT_EQ(rows[0].Field(balance_field::kProfitRate), "-0.35");
  EXPECT_EQ(rows[0].Field(balance_field::kSquarable), "2");
  EXPECT_FALSE(rows[1].complete);
  EXPECT_EQ(rows[1].Field(balance_field::kCode), "201S3250");
  EXPECT_EQ(rows[1].Field(balance_field::kSquarable), "");
  EXPECT_TRUE(rows[2].complete);
  EXPECT_EQ(rows[2].Field(balance_field::kSquarable), "4");

  // The group page's list has no average price; its fifth text is the current price.
  const std::vector<BalanceRow> group = ReadBalanceRows(reply, kGroupBalanceQuery);
  EXPECT_EQ(group[0].Field(balance_field::kCurrentPrice), "255.10");
  EXPECT_EQ(group[0].Field(balance_field::kAveragePrice), "");
  EXPECT_TRUE(group[0].complete);
  EXPECT_EQ(group[2].Field(balance_field::kField931), "4");
}

}  // namespace
}  // namespace tradepilot
