// The two order inquiries byte by byte, written out by hand from their
// layouts: "pihofidw" of both senders and "CHEGYUL0", and their descriptors.
#include "order_query_tr.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tradepilot {
namespace {

// The head comes to 119 bytes: 7 for "$000000", 4 for the number, 4 for "0100", 16 blanks, 2
// single bytes, 81 blanks and 5 digits of length. The totals in the tests below rest on that sum.
std::string Head(std::string_view number, std::string_view length) {
  return "$000000" + std::string(number) + "0100" + std::string(16, ' ') + "0" "\x40" + std::string(81, ' ') +
         std::string(length);
}

// "9201.<account>|9001.0|9037.0|9204.0|9206.0|9202.<password>|9203.      "
std::string CheckInput(std::string_view account, std::string_view password8) {
  // The literals are split behind the marks because a hex escape swallows every hex digit that
  // follows it: "\x7F0" would be one escape, not a mark and a zero. With a ten-character account
  // and eight places of password this part is 16 + 28 + 14 + 11 = 69 bytes.
  return "9201\x7F" + std::string(account) + "\x1E" "9001\x7F" "0\x1E" "9037\x7F" "0\x1E" "9204\x7F" "0\x1E"
         "9206\x7F" "0\x1E" "9202\x7F" + std::string(password8) + "\x1E" "9203\x7F" "      ";
}

// Twelve field numbers with 0x1F between them and none at either end, 49 bytes. The callers add
// the outer separators, which differ by sender.
const std::string kTradeList = "9203\x1F" "9001\x1F" "302\x1F" "905\x1F" "901\x1F" "900\x1F" "910\x1F" "911\x1F"
                               "902\x1F" "904\x1F" "913\x1F" "906";

// The length digits in the head count the field list and leave out the input, wherever the input
// stands. Order status: 5 + 49 + 1 = 55, and 69 + 119 + 55 = 243. Unfilled: the input follows the
// head, 22 bytes, and the 50 covers the separator and the list, so 119 + 22 + 50 = 191.
TEST(OrderQueryTrTest, BodiesByteForByte) {
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
    std::size_t size;
  };
  const Case kCases[] = {
      {"order status", BuildOrderCheckBody(OrderCheckSender::kOrderStatus, "1234567831", "1234"),
       CheckInput("1234567831", "    1234") + Head("8501", "00055") + "9201\x1F" + kTradeList + "\x1F", 243},
      {"trade manager", BuildOrderCheckBody(OrderCheckSender::kTradeManager, "1234567831", "1234"),
       CheckInput("1234567831", "    1234") + Head("8501", "00049") + kTradeList, 237},
      {"unfilled", BuildUnfilledBody("1234567831"),
       Head("8511", "00050") + "9201\x7F" "1234567831\x1E" "9206\x7F" "0" + "\x1F" + kTradeList, 191},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The zero byte is built with a count, since appending a "\0" literal would add nothing.
    EXPECT_EQ(c.body, c.expected + std::string(1, '\0'));
    EXPECT_EQ(c.body.size(), c.size + 1) << "a zero byte follows, not counted";
  }
}

TEST(OrderQueryTrTest, ThePasswordGoesAsTheTextItIs) {
  struct Case {
    const char* password;
    const char* sent;
  };
  // Leading zeros, letters and signs are kept; the marks are not applied to it.
  const Case kCases[] = {{"0012", "    0012"}, {"ab.c|d", "  ab.c|d"}, {"", "        "}, {"123456789", "123456789"}};
  // Short passwords are right-aligned in eight places; nine characters go out uncut and make the
  // body a byte longer.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.password);
    const std::string body = BuildOrderCheckBody(OrderCheckSender::kOrderStatus, "1234567831", c.password);
    // The input part ends at the head's '$'. This cut works because neither the account nor these
    // passwords contain that character.
    EXPECT_EQ(body.substr(0, body.find('$')), CheckInput("1234567831", c.sent));
  }
}

TEST(OrderQueryTrTest, Descriptors) {
  const auto check = BuildOrderCheckRequest(0x4321, 7, OrderCheckSender::kOrderStatus, "1234567831", "1");
  EXPECT_EQ(check->request_type, 'T');
  EXPECT_EQ(check->option1, 0);
  EXPECT_EQ(check->option2, 2);
  EXPECT_EQ(check->window_id, 7);
  EXPECT_EQ(check->request_kind, 4);
  EXPECT_EQ(check->TrCode(), "pihofidw");
  EXPECT_EQ(std::string(check->screen_no, 6), "059900");
  EXPECT_EQ(check->param1, 30);
  EXPECT_EQ(check->reply_windows, std::vector<winport::HWND>{0x4321});
  EXPECT_TRUE(check->texts.empty());
  // The one-character password is padded to eight places, so the size is the same 243 as with
  // "1234" above.
  EXPECT_EQ(check->body_length, 243u);

  const auto manager = BuildOrderCheckRequest(0x4321, 7, OrderCheckSender::kTradeManager, "1234567831", "1");
  EXPECT_EQ(manager->texts, std::vector<std::string>{"1234567831"});
  EXPECT_EQ(manager->body_length, 237u);

  const auto unfilled = BuildUnfilledRequest(0x4321, 7, "1234567831");
  EXPECT_EQ(unfilled->request_type, 'U');
  EXPECT_EQ(unfilled->option1, 8);
  EXPECT_EQ(unfilled->request_kind, 1);
  EXPECT_EQ(unfilled->TrCode(), "CHEGYUL0");
  EXPECT_EQ(unfilled->texts, std::vector<std::string>{"1234567831"});
  EXPECT_EQ(unfilled->body_length, 191u);
}

// The check's rows as the order-status page reads them: 13 texts, or 12 with
// the last left off; shorter rows are skipped, not read past.
TEST(OrderQueryTrTest, ReadsCheckRows) {
  const std::vector<std::string> full = {" 1234567831 ", "0001234", "101V3000", "F 202403", "+1", "352.10", "2",
                                         "352.05",       "1",       "1",        "",         "C",     "L"};
  // The rows hold 13, 12, 11 and 0 texts, so the first two must come back and the last two must
  // not.
  terminal::TR_REPLY_INFO reply;
  reply.rows = {full, std::vector<std::string>(full.begin(), full.end() - 1),
                std::vector<std::string>(full.begin(), full.end() - 2), {}};
  // Another number marks the second row, so the check on rows[1] cannot pass with a copy of the
  // first.
  reply.rows[1][kCheckOrderNumber] = "99";
  const std::vector<OrderCheckRow> rows = ReadOrderCheckRows(reply);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].account, "1234567831");
  // Leading zeros are dropped from the number, as the blanks are from the account.
  EXPECT_EQ(rows[0].order_number, "1234");
  EXPECT_EQ(rows[0].filled_price, "352.05");
  EXPECT_EQ(rows[0].filled_quantity, "1");
  EXPECT_EQ(rows[0].unfilled_quantity, "1");
  EXPECT_EQ(rows[1].order_number, "99");
}

}  // namespace
}  // namespace tradepilot
