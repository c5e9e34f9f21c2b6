// Quotes and order notices over loopback sockets: the snapshot TR and its
// reply into the quote cache, real-time quote records, and order notices
// that settle orders, the order log and the re-order entries.
#include <sqlite3.h>

#include "realtime_fixture.h"
#include "winport/os/path.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

// Runs the whole path of a quote: the strategies' codes go out in a snapshot request, the reply
// fills the cache, and from then on pushed records change single prices until the code is removed.
TEST_F(RealTimeTest, TheSnapshotFillsTheCacheAndSubscribesEachCode) {
  // The current price carries a plus sign here and in the K record below, and the cache is
  // expected to hold it without one: "+256.10" is read back as "256.10".
  quotes_->SetQuote("101S3000", QuoteAround("F 2603", "+256.10", 256.10));
  quotes_->SetQuote("201S3250", QuoteAround("C 2603 325", "1.25", 1.25));
  AddStrategy(u8"자동");
  strategy_.Name = "t2";
  strategy_.Symbol = "201S3250";
  AddStrategy(u8"자동");
  LoadQuotes("201S3250");
  // LoadQuotes waits for one code only. The other code's price needs its own wait, or the checks
  // below could run before it is cached.
  ASSERT_TRUE(PumpUntilPatient([&] { return !cache().GetSiseData("101S3000", 0).empty(); }));

  // One inner list with two codes: both strategies are served by a single request, in the order in
  // which they were added.
  EXPECT_EQ(quotes_->RequestedCodes(), (std::vector<std::vector<std::string>>{{"101S3000", "201S3250"}}));
  EXPECT_TRUE(quotes_->Problems().empty());
  // Prices come by kind: the current price, five offers, then five bids. With a base of 256.10 the
  // offers run from 256.10 + 0.05 = 256.15 up to 256.35 and the bids from 256.05 down to 255.85.
  EXPECT_EQ(Prices("101S3000"), (std::vector<std::string>{"256.10", "256.15", "256.20", "256.25", "256.30", "256.35",
                                                         "256.05", "256.00", "255.95", "255.90", "255.85"}));
  EXPECT_EQ(Prices("201S3250")[0], "1.25");

  // Each code now gets its quote records.
  SubscribeSentinel();
  PushAndSettle(sim::QuotePush('K', "101S3000", {"", "+256.40", {}, {}}));
  EXPECT_EQ(cache().GetSiseData("101S3000", 0), "256.40");
  // An L record with an empty current price replaces the ten offers and bids and leaves the
  // current price alone. From a base of 1.50 the first offer becomes 1.55 and the first bid 1.45,
  // while kind 0 stays at 1.25.
  PushAndSettle(sim::QuotePush('L', "201S3250", QuoteAround("", "", 1.50)));
  EXPECT_EQ(Prices("201S3250"), (std::vector<std::string>{"1.25", "1.55", "1.60", "1.65", "1.70", "1.75", "1.45",
                                                         "1.40", "1.35", "1.30", "1.25"}));
  PushAndSettle(sim::QuotePush('J', "101S3000", {"", "300.00", {}, {}}));
  EXPECT_EQ(cache().GetSiseData("101S3000", 0), "256.40") << "a record of kind J is not read";

  // Removing the registration stops updates but keeps the cached price. The sentinel code stays
  // subscribed, so PushAndSettle can still tell when the push before it has been passed over.
  view_->RemoveQuoteRegistration("101S3000");
  PushAndSettle(sim::QuotePush('K', "101S3000", {"", "257.00", {}, {}}));
  EXPECT_EQ(cache().GetSiseData("101S3000", 0), "256.40") << "no longer subscribed";
}

// No strategy is added, so there is no code to ask for and the request must not be sent at all,
// not even with an empty list.
TEST_F(RealTimeTest, AStartWithoutCachedCodesAsksNoQuotes) {
  view_->RequestAllQuotes();
  winport::PumpPending();
  EXPECT_TRUE(quotes_->RequestedCodes().empty());
}

// An automatic strategy with re-orders, whose three orders (keys 1-3,
// numbers 0001001-0001003, quantities 2, 6 and 2) were accepted.
class OrderNoticeTest : public RealTimeTest {
 protected:
  void SetUp() override {
    RealTimeTest::SetUp();
    strategy_.ReOrderOn = 1;
    strategy_.ReOrderNewWait = "60";
    AddStrategy(u8"자동");
    Fire(Signal("LE", "Buy 2 at 256.50 Limit"));
    PumpUntilAnswered(1);
    // Re-order timer ids start from 10000 and an automatic signal moves them on, so the first
    // signal's entry is found under 10001.
    entry_ = reorders().GetReOrderInfo(10001);
    ASSERT_NE(entry_, nullptr);
    ASSERT_EQ(entry_->Orders.size(), 3u);
  }

  // The parameters put filled before unfilled, but the record wants unfilled in sixth place and
  // filled last, so the two swap in the initializer. Both prices are 256.55 and the original order
  // number is "0".
  static sim::OrderNotice Notice(const char* account, const char* number, const char8_t* state, const char* quantity,
                                 const char* filled, const char* unfilled) {
    return {account, number, cp949(state), quantity, "256.55", unfilled, "0", "256.55", filled};
  }

  // Looks for the number as the notice writes it, with leading zeros, and gives null once the
  // order has left the entry. The entry owns the element, so look it up again after a push instead
  // of keeping the pointer.
  const terminal::COrderInfo* Element(const std::string& number) const {
    for (const auto& order : entry_->Orders) {
      if (order->OrderNo == number) return order.get();
    }
    return nullptr;
  }

  // Returns a copy, so a test must call it again after a push to see the new state. A missing key
  // is reported without ending the test, and the empty entry it returns lets the caller's checks
  // go on.
  terminal::COrderLogData LogEntry(const std::string& key) {
    for (const auto& entry : OrderLog()) {
      if (entry.m_strKey == key) return entry;
    }
    ADD_FAILURE() << "no log entry for key " << key;
    return {};
  }

  // The result column of the order log entry of `key`, as stored.
  int StoredResult(const std::string& key) {
    // Reads the database file through a second, read-only connection, so the value is what was
    // stored and not what the program holds in memory. A failed open or prepare, or a key without
    // a row, leaves -1, which differs from both results the tests expect, 0 and 1.
    const std::string file = winport::MapPath(terminal::GetRunTimePath() + "\\user\\TSAutoOrder_QZ.db");
    sqlite3* db = nullptr;
    int result = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT result FROM order_log WHERE order_key = ?", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) result = sqlite3_column_int(statement, 0);
      }
      // Finalizing comes before closing, because SQLite refuses to close a connection that still
      // has a statement. After a failed prepare the pointer is null, which finalize accepts.
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
  }

  // Borrowed from the re-order manager and not deleted here. Each test leaves at least two orders
  // in the entry and goes on reading it after its notices.
  terminal::CAutoReOrderInfo* entry_ = nullptr;
};

TEST_F(OrderNoticeTest, APartialFillThenTheRestUpdateOrderLogAndReOrder) {
  SubscribeSentinel();
  // One of two contracts is filled. The notice says only "filled"; the program turns that into the
  // partial state because one is left.
  PushAndSettle(sim::OrderNoticePush(Notice("1234567831", "0001001", u8"체결", "2", "1", "1")));
  const terminal::CRequestOrder* order = orders().GetOrder("1");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->m_strData5, cp949(u8"일부체결"));
  EXPECT_EQ(order->m_strData6, "1");
  EXPECT_EQ(order->m_strData8, "1");
  // The order list keeps the number without leading zeros, "1001", while the re-order entry keeps
  // the notice's "0001001".
  EXPECT_EQ(order->m_strOrderNo, "1001");
  EXPECT_EQ(order->GetRequestReqult(), 1);
  EXPECT_EQ(order->GetRequestMsg(), cp949(u8"체결확인되었습니다."));
  ASSERT_NE(Element("0001001"), nullptr);
  EXPECT_EQ(Element("0001001")->RemainQty, "1");
  terminal::COrderLogData logged = LogEntry("1");
  EXPECT_EQ(logged.m_strState, cp949(u8"일부체결"));
  EXPECT_EQ(logged.m_strFilledQty, "1");

  // The second notice gives the total filled so far. The log must take its 2 as it stands; adding
  // it to the earlier 1 would give 3.
  PushAndSettle(sim::OrderNoticePush(Notice("1234567831", "0001001", u8"체결", "2", "2", "0")));
  // The complete fill takes the order off the list, so the pointer fetched after the first notice
  // must not be used from here on.
  EXPECT_EQ(orders().GetOrder("1"), nullptr);
  EXPECT_EQ(Element("0001001"), nullptr);
  EXPECT_EQ(entry_->Orders.size(), 2u);
  logged = LogEntry("1");
  EXPECT_EQ(logged.m_strState, cp949(u8"체결확인"));
  EXPECT_EQ(logged.m_strFilledQty, "2");
  EXPECT_EQ(logged.m_strFilledPrice, "256.55");
  EXPECT_EQ(StoredResult("1"), 1);
}

TEST_F(OrderNoticeTest, TheNoticesUnfilledQuantityDecidesCompletenessWhenItHasOne) {
  struct Case {
    const char* name;
    const char* key;
    sim::OrderNotice notice;
    bool complete;
    const char* remain;
  };
  // Case one has no unfilled figure, so 2 ordered less 1 filled leaves 1. In the others the
  // unfilled field wins over the arithmetic: 4 of 6 filled with "0" is complete, and 2 of 2 filled
  // with " 1" is partial, its blank dropped. Each case uses a different order, so none needs a
  // reset.
  const Case kCases[] = {
      {"no unfilled field: ordered against filled", "1", Notice("1234567831", "0001001", u8"체결", "2", "1", ""),
       false, "1"},
      {"unfilled 0 is complete", "2", Notice("1111111131", "0001002", u8"체결", "6", "4", "0"), true, ""},
      {"unfilled above 0 is partial", "3", Notice("2222222231", "0001003", u8"체결", "2", "2", " 1"), false, "1"},
  };
  SubscribeSentinel();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PushAndSettle(sim::OrderNoticePush(c.notice));
    EXPECT_EQ(orders().GetOrder(c.key) == nullptr, c.complete);
    const terminal::COrderInfo* element = Element(c.notice.order_number);
    ASSERT_EQ(element == nullptr, c.complete);
    if (element) {
      EXPECT_EQ(element->RemainQty, c.remain);
    }
  }
}

TEST_F(OrderNoticeTest, ARejectionIsRecordedAsRefusedAndTakesTheOrderOff) {
  SubscribeSentinel();
  // Nothing was filled and all 6 are left, yet the refusal settles the order: it leaves both the
  // list and the re-order entry, and the two other orders stay.
  PushAndSettle(sim::OrderNoticePush(Notice("1111111131", "0001002", u8"거부", "6", "0", "6")));
  EXPECT_EQ(orders().GetOrder("2"), nullptr);
  EXPECT_EQ(Element("0001002"), nullptr);
  const terminal::COrderLogData logged = LogEntry("2");
  EXPECT_EQ(logged.m_strState, cp949(u8"접수실패"));
  EXPECT_EQ(logged.m_strMessage, cp949(u8"주문거부되었습니다."));
  EXPECT_EQ(StoredResult("2"), 0) << "a refused order is not recorded as accepted";
  EXPECT_NE(orders().GetOrder("1"), nullptr);
  EXPECT_EQ(entry_->Orders.size(), 2u);
}

TEST_F(OrderNoticeTest, NoticesThatSettleNothing) {
  struct Case {
    const char* name;
    sim::OrderNotice notice;
  };
  const Case kCases[] = {
      {"an acceptance", Notice("1234567831", "0001001", u8"접수", "2", "0", "2")},
      {"another account's order of that number", Notice("9999999931", "0001001", u8"체결", "2", "2", "0")},
      {"an unknown number", Notice("1234567831", "0009999", u8"거부", "2", "0", "2")},
  };
  SubscribeSentinel();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PushAndSettle(sim::OrderNoticePush(c.notice));
    // The cases share the same three orders, so the counts are checked after each notice; an order
    // settled by mistake would show in the case that caused it.
    EXPECT_EQ(orders().GetCount(), 3);
    EXPECT_EQ(entry_->Orders.size(), 3u);
    EXPECT_EQ(LogEntry("1").m_strState, cp949(u8"주문확인"));
  }
  // The acceptance still refreshed the order's numbers and prices.
  EXPECT_EQ(orders().GetOrder("1")->m_strOrderNo, "1001");
  EXPECT_EQ(orders().GetOrder("1")->m_strOrgOrderNo, "0");
  // The signal's limit was 256.50, so 256.55 shows that the price came from the notice.
  EXPECT_EQ(orders().GetOrder("1")->m_strData7, "256.55");
}

TEST_F(OrderNoticeTest, AShortNoticeFindsNoOrder) {
  terminal::RealPushFrame push = sim::OrderNoticePush(Notice("1234567831", "0001001", u8"체결", "2", "2", "0"));
  // Cuts the notice's own block to 23 bytes, so no order can be found from it. The sentinel quote
  // that PushAndSettle sends afterwards must still arrive, which shows that a short record does
  // not stop later ones.
  push.blocks[1].resize(23);
  SubscribeSentinel();
  terminal::LogCapture log;
  PushAndSettle(push);
  EXPECT_NE(orders().GetOrder("1"), nullptr);
  EXPECT_TRUE(Logged(log, cp949(u8"주문번호 못찾음")));
}

}  // namespace
}  // namespace tradepilot::testing
