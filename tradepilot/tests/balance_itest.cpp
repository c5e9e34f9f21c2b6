// The balance query over a loopback socket to the simulated server: each
// sender's request as the server reads it, and the server's balances read
// back from the reply by their output ids.
#include <gtest/gtest.h>

#include "balance_desk.h"
#include "balance_tr.h"
#include "tr_query_fixture.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

// Adds a simulated balance desk to the query fixture, so requests pass through the real socket
// path and the desk records what it read.
class BalanceQueryTest : public TrQueryTest {
 protected:
  void SetUp() override {
    TrQueryTest::SetUp();
    // The base SetUp runs first because the handler is attached to the server it prepares.
    server_.SetHandler(sim::kBalanceTrCode, desk_->Handler());
  }

  // Sends the query for `account` and waits for its reply.
  terminal::TR_REPLY_INFO Query(const BalanceQuery& query, const std::string& account) {
    // BalanceAccount normalises the account first, so "1234-5678" goes out as "1234567831"; 9 is
    // the window id of the request.
    return Send(BuildBalanceRequest(window_.hwnd(), 9, query, BalanceAccount(account)));
  }

  std::shared_ptr<sim::BalanceDesk> desk_ = sim::BalanceDesk::Create();
};

TEST_F(BalanceQueryTest, EachSendersQueryIsReadAndAnsweredByTheServer) {
  const std::string sell = winport::cp949(u8"매도");
  // The first balance has quantities 3 and 2, so reading the neighbouring output instead of the
  // squarable one would show up as 3.
  desk_->SetBalances("1234567831", {{"101S3000", "F 2603", sell, "255.10", "256.00", "-900", "-0.35", "3", "2", "0"},
                                    {"201S3250", "C 3250", "", "1.00", "1.20", "100", "20.00", "5", "5", "1"}});
  struct Case {
    const char* name;
    const BalanceQuery& query;
    const char* input_id;
    winport::BYTE kind;
  };
  const Case kCases[] = {{"square", kSquareBalanceQuery, "9001", 3}, {"group", kGroupBalanceQuery, "9201", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const terminal::TR_REPLY_INFO reply = Query(c.query, "1234-5678");
    EXPECT_EQ(reply.request_kind, c.kind);
    const std::vector<BalanceRow> rows = ReadBalanceRows(reply, c.query);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].complete);
    EXPECT_EQ(rows[0].Field(balance_field::kAccount), "1234567831");
    EXPECT_EQ(rows[0].Field(balance_field::kCode), "101S3000");
    EXPECT_EQ(rows[0].Field(balance_field::kSide), sell);
    EXPECT_EQ(rows[0].Field(balance_field::kCurrentPrice), "256.00");
    EXPECT_EQ(rows[0].Field(balance_field::kSquarable), "2");
    EXPECT_EQ(rows[1].Field(balance_field::kSquarable), "5");
    const auto queries = desk_->Queries();
    ASSERT_FALSE(queries.empty());
    // The desk keeps the queries of both cases, so the last one belongs to the current case.
    EXPECT_EQ(queries.back().input_id, c.input_id);
    EXPECT_EQ(queries.back().account, "1234567831");
    EXPECT_EQ(queries.back().output_ids.size(), c.query.output_ids.size());
  }
  EXPECT_EQ(desk_->Problems(), std::vector<std::string>{});
}

TEST_F(BalanceQueryTest, AnAccountWithoutBalancesGetsNoRows) {
  // Ten digits are sent unchanged, and the desk was given no balances for them.
  const terminal::TR_REPLY_INFO reply = Query(kSquareBalanceQuery, "9999999931");
  EXPECT_TRUE(reply.rows.empty());
  EXPECT_TRUE(ReadBalanceRows(reply, kSquareBalanceQuery).empty());
  EXPECT_EQ(desk_->Problems(), std::vector<std::string>{});
}

TEST_F(BalanceQueryTest, TheServerRefusesABodyThatBreaksTheLayout) {
  desk_->SetBalances("1234567831", {{"101S3000", "", "", "", "", "", "", "1", "1", ""}});
  std::string body = BuildBalanceBody(kSquareBalanceQuery, "1234567831");
  // Offset 114 is the first of the five length digits, so "00046" becomes "90046".
  body[114] = '9';  // a length that fits neither rule
  // The trailing zero byte is cut off because the length does not count it. The desk answers
  // without rows and notes the one problem "length".
  EXPECT_TRUE(desk_->Answer(body.substr(0, body.size() - 1)).rows.empty());
  EXPECT_EQ(desk_->Problems(), std::vector<std::string>{"length"});
}

}  // namespace
}  // namespace tradepilot
