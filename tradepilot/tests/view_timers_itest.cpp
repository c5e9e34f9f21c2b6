// The view's timers on the manual clock: the daily forced square, the
// automatic re-order steps (records checked byte by byte on the wire) and
// the replay of a waiting signal.
#include "realtime_fixture.h"
#include "semi_auto_order_dlg.h"
#include "winport/base/text.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

// The clock starts at 09:00:00; the forced-square timer fires every 10 s
// from the start of automatic ordering.
class ForcedSquareTest : public RealTimeTest {
 protected:
  // Moves the clock on to `hh:mm:ss` of the day `days` after the first, in
  // steps of at most an hour, handling the check each step brings (a timer
  // does not catch up the periods a step jumps over).
  void RunUntil(int days, int hour, int minute, int second) {
    // Counts from 09:00 of the first day, so an earlier hour gives a negative part. RunUntil(1, 0,
    // 0, 5) is 86,400,000 - 32,395,000 = 54,005,000 ms after the start, five seconds past the next
    // midnight. A target that has already passed leaves the clock where it is.
    const std::int64_t target = winport::SystemTimeToLocalMs(start_) + days * 86'400'000LL +
                                ((hour - 9) * 3600LL + minute * 60LL + second) * 1000LL;
    while (winport::GetClock().LocalMs() < target) {
      // The last step is cut to what remains, so the clock stops exactly on the target. From
      // 9:05:09 to 15:00:00 it takes five full hours and then 3,291,000 ms.
      clock_->Advance(std::min<std::int64_t>(3'600'000, target - winport::GetClock().LocalMs()));
      winport::PumpPending();
    }
  }
  std::size_t Dialogs() const { return view_->forced_square_dialogs().size(); }

  // Read once when the fixture is built, so the targets of one test all count from the same start
  // however far the clock has moved.
  winport::SYSTEMTIME start_ = winport::GetLocalTime();
};

TEST_F(ForcedSquareTest, OpensAtItsMinuteOncePerDay) {
  strategy_.ForcedSquareOn = 1;
  strategy_.ForcedSquareHour = "9";
  strategy_.ForcedSquareMinute = "05";
  AddStrategy(u8"자동");
  RunUntil(0, 9, 4, 59);
  EXPECT_EQ(Dialogs(), 0u);
  // Ten seconds after the last look, one full timer period, so one check must have fallen at or
  // after 9:05:00.
  RunUntil(0, 9, 5, 9);
  ASSERT_EQ(Dialogs(), 1u);
  const CBatchSquareAllDlg& dialog = *view_->forced_square_dialogs()[0];
  EXPECT_EQ(dialog.strategy(), "tt");
  // The hour and minute are shown as numbers, so the stored "05" appears as 5.
  EXPECT_EQ(dialog.caption(), cp949(u8"데이트레이딩용 강제청산 - 9:5"));
  EXPECT_EQ(dialog.template_id(), 14023u);
  EXPECT_TRUE(winport::IsWindowVisible(dialog.hwnd()));
  // This mark keeps later checks of the same day from opening the dialog again.
  EXPECT_EQ(terminal::CStrategyList::Instance().GetStrategy("tt")->SquaredToday, 1);

  RunUntil(0, 15, 0, 0);
  EXPECT_EQ(Dialogs(), 1u) << "not again the same day";
  Fire(Signal());
  winport::PumpPending();
  EXPECT_TRUE(OrderRequests().empty()) << "a squared strategy's signals are ignored";

  // Just after midnight the mark is cleared, but 9:05 has not been reached yet, so no dialog opens
  // with it.
  RunUntil(1, 0, 0, 5);
  EXPECT_EQ(Dialogs(), 1u);
  EXPECT_EQ(terminal::CStrategyList::Instance().GetStrategy("tt")->SquaredToday, 0) << "yesterday's mark";
  RunUntil(1, 9, 5, 5);
  EXPECT_EQ(Dialogs(), 2u) << "again the next day";
}

TEST_F(ForcedSquareTest, TimesOfDayAtTheEdges) {
  struct Case {
    const char* name;
    const char* hour;
    const char* minute;
    int on;
    std::size_t dialogs;
  };
  // At 09:00 the time 0:00 has long passed, so the first check opens its dialog. 24:00 lies beyond
  // 23:59, the last minute a day has, so it never comes due.
  const Case kCases[] = {
      {"midnight is reached at the first check", "0", "0", 1, 1},
      {"24:00 is never reached", "24", "0", 1, 0},
      {"not taking part", "0", "0", 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    strategy_.Name = c.name;
    strategy_.ForcedSquareOn = c.on;
    strategy_.ForcedSquareHour = c.hour;
    strategy_.ForcedSquareMinute = c.minute;
    AddStrategy(u8"자동");
  }
  // The strategies are all in place before the clock moves, so one run to the end of the day tests
  // them together, and the single dialog must belong to the first.
  RunUntil(0, 23, 59, 59);
  ASSERT_EQ(Dialogs(), 1u);
  EXPECT_EQ(view_->forced_square_dialogs()[0]->strategy(), kCases[0].name);
}

// A strategy whose limit orders get re-orders: a limit modify at the second
// price facing the order 5 s after the batch, then a market order 3 s later.
class ReOrderTest : public RealTimeTest {
 protected:
  void SetUp() override {
    RealTimeTest::SetUp();
    strategy_.ReOrderOn = 1;
    strategy_.ReOrderNewWait = "5";
    strategy_.ReOrderModifyWait = "3";
    strategy_.ModifyOrderType = cp949(u8"지정가");
    strategy_.ModifyPriceType = cp949(u8"상대2호가");
    strategy_.FinalOrderType = cp949(u8"시장가");
    strategy_.FinalPriceType = cp949(u8"현재가");
    // With steps of 0.05 around 256.60, the second offer is 256.70 and the second bid 256.50. This
    // sets only the server's quote; a test calls LoadQuotes to bring it into the cache.
    quotes_->SetQuote("101S3000", QuoteAround("F 2603", "256.60", 256.60));  // offers 256.65.., bids 256.55..
  }

  // The ready-order records of order TR `index`.
  std::vector<std::string> Records(std::size_t index) const {
    const std::string body = OrderRequests().at(index).body;
    std::vector<std::string> records;
    // The record count is the four characters at offset 250 and the records follow at 254, 95
    // characters each, so the second one starts at 349.
    const int count = winport::ToInt(body.substr(250, 4));
    for (int i = 0; i < count; ++i) records.push_back(body.substr(254 + 95 * static_cast<std::size_t>(i), 95));
    return records;
  }

  // Builds one expected record. Only the password and code are padded here, so the caller must
  // give the other parts at full width: key 3, account 10, price 9, quantity 6 and original number
  // 7. With the fixed parts that makes 95 characters. The price is in hundredths, so 256.70 is
  // written as "000025670".
  static std::string Record(const char* key, const char* account, const char* password, char price_type,
                            const char* price, const char* quantity, const char* original) {
    return std::string(key) + "3" + account + winport::FixedField(password, 24) + winport::FixedField("101S3000", 12) +
           price_type + price + quantity + "01" + original + std::string(20, ' ');
  }

  // Delivers the timers that came due, since moving the clock alone does not run their handlers.
  void Advance(std::int64_t ms) {
    clock_->Advance(ms);
    winport::PumpPending();
  }
};

TEST_F(ReOrderTest, AnEntryModifiesThenOrdersTheRestAtMarket) {
  AddStrategy(u8"자동");
  LoadQuotes("101S3000");
  Fire(Signal("LE", "Buy 2 at 256.50 Limit"));
  PumpUntilAnswered(1);
  // The pointer is kept through all the steps, because the entry must be carried on in place and
  // not replaced by a new one.
  const terminal::CAutoReOrderInfo* entry = reorders().GetReOrderInfo(10001);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_strStrategy, "tt");
  EXPECT_EQ(entry->Step, 1);
  EXPECT_EQ(entry->ModifyWait, 3);
  ASSERT_EQ(entry->Orders.size(), 3u);
  EXPECT_EQ(entry->Orders[0]->m_strKey, "001");  // the record's key field as it is
  EXPECT_EQ(entry->Orders[0]->m_strAccount, "1234567831");
  EXPECT_EQ(entry->Orders[0]->m_strCode, "101S3000");
  // The signal says 256.50, and the buy order stands one step of 0.05 above it.
  EXPECT_EQ(entry->Orders[0]->m_strPrice, "256.55");
  EXPECT_EQ(entry->Orders[1]->RemainQty, "6");
  EXPECT_EQ(entry->Orders[2]->m_nSide, 2);
  EXPECT_EQ(entry->Orders[2]->OrderNo, "0001003");

  // One millisecond short of the wait nothing may be sent; the next one completes the 5 seconds.
  Advance(4999);
  EXPECT_EQ(OrderRequests().size(), 1u);
  Advance(1);
  PumpUntilAnswered(2);
  EXPECT_EQ(Records(1), (std::vector<std::string>{
                            Record("004", "1234567831", "pw1", '1', "000025670", "000002", "0001001"),
                            Record("005", "1111111131", "pw2", '1', "000025670", "000006", "0001002"),
                            Record("006", "2222222231", "pw3", '1', "000025670", "000002", "0001003")}))
      << "a buy is modified to the second offer";
  EXPECT_EQ(entry->Step, 2);
  ASSERT_EQ(entry->Orders.size(), 3u) << "the accepted modifies take the place of the orders they modified";
  EXPECT_EQ(entry->Orders[0]->OrderNo, "0001004");
  EXPECT_EQ(entry->Orders[0]->OrgOrderNo, "0001001");
  // The table knows the order as "4", while the record on the wire carries the same key as "004".
  const terminal::CRequestOrder* modify = orders().GetOrder("4");
  ASSERT_NE(modify, nullptr);
  EXPECT_EQ(modify->m_strAutoType, cp949(u8"자동정정"));
  EXPECT_EQ(modify->m_strTradeType, cp949(u8"정정"));
  EXPECT_EQ(modify->m_strSystem, "tt");

  Advance(2999);
  EXPECT_EQ(OrderRequests().size(), 2u);
  Advance(1);
  PumpUntilAnswered(3);
  // The market step names the numbers of the modifies, 0001004 to 0001006, as its originals, and
  // its price field is all zeros.
  EXPECT_EQ(Records(2), (std::vector<std::string>{
                            Record("007", "1234567831", "pw1", '3', "000000000", "000002", "0001004"),
                            Record("008", "1111111131", "pw2", '3', "000000000", "000006", "0001005"),
                            Record("009", "2222222231", "pw3", '3', "000000000", "000002", "0001006")}));
  EXPECT_EQ(entry->Step, 3);
  EXPECT_TRUE(desk_->Problems().empty());

  Advance(60'000);
  EXPECT_EQ(OrderRequests().size(), 3u) << "no step after the final one";
  EXPECT_EQ(reorders().GetReOrderInfo(10001), entry) << "the entry stays in the table";
}

TEST_F(ReOrderTest, ASellFacesTheBidsAndAPartFillShrinksTheModify) {
  AddStrategy(u8"자동");
  LoadQuotes("101S3000");
  Fire(Signal("SE", "Sell 2 at 256.50 Limit"));
  PumpUntilAnswered(1);
  SubscribeSentinel();
  // Two of the six contracts are filled, so four remain, and the modify must ask for those four.
  PushAndSettle(sim::OrderNoticePush(
      {"1111111131", "0001002", cp949(u8"체결"), "6", "256.45", "4", "0", "256.45", "2"}));
  Advance(5000);
  PumpUntilAnswered(2);
  const std::vector<std::string> records = Records(1);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], Record("005", "1111111131", "pw2", '1', "000025650", "000004", "0001002"))
      << "the second bid, for the four unfilled";
}

TEST_F(ReOrderTest, ALimitModifyWithoutAQuoteIsNotSent) {
  AddStrategy(u8"자동");  // no quotes: the cache does not hold the code
  terminal::LogCapture log;
  Fire(Signal("LE", "Buy 2 at 256.50 Limit"));
  PumpUntilAnswered(1);
  Advance(5000);
  // One answer is already in, so this only lets pending work finish before the count is checked
  // again.
  PumpUntilAnswered(1);
  EXPECT_EQ(OrderRequests().size(), 1u) << "never a limit order at price 0";
  EXPECT_TRUE(Logged(log, cp949(u8"자동정정 시세없음, 주문안냄")));
  // The records prepared for the modify must be gone, or they could go out with a later batch.
  EXPECT_EQ(terminal::CReadyOrderInfoManager::Instance().GetCount(), 0);

  Advance(3000);
  PumpUntilAnswered(2);
  const std::vector<std::string> records = Records(1);
  ASSERT_EQ(records.size(), 3u) << "the final market step still modifies the orders";
  // The skipped modify used no order keys, so the final step starts at 004, and it still names the
  // first order, 0001001, as its original.
  EXPECT_EQ(records[0], Record("004", "1234567831", "pw1", '3', "000000000", "000002", "0001001"));
}

TEST_F(ReOrderTest, OrdersNeverAcceptedAreSkippedAndTheFinalTimerStillRuns) {
  AddStrategy(u8"자동");
  LoadQuotes("101S3000");
  desk_->RefuseNextReply();
  Fire(Signal("LE", "Buy 2 at 256.50 Limit"));
  PumpUntilAnswered(1);
  const terminal::CAutoReOrderInfo* entry = reorders().GetReOrderInfo(10001);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->Orders.empty()) << "refused orders leave the entry";
  Advance(5000);
  // An entry without orders still moves through its steps on time; it just sends nothing.
  EXPECT_EQ(entry->Step, 2);
  Advance(3000);
  EXPECT_EQ(entry->Step, 3);
  EXPECT_EQ(OrderRequests().size(), 1u);
}

TEST_F(ReOrderTest, AMarketSignalGetsNoEntry) {
  AddStrategy(u8"자동");
  Fire(Signal("LE", "Buy 2 at Market"));  // the strategy orders market signals at market
  PumpUntilAnswered(1);
  // The re-order steps apply to limit orders, so a signal ordered at market leaves the table
  // empty.
  EXPECT_EQ(reorders().GetCount(), 0);
}

TEST_F(RealTimeTest, TimerIdsThatServeNothingAreOnlyLogged) {
  terminal::LogCapture log;
  view_->OnTimer(77);
  // Re-order entries use timer ids such as 10001, so 15000 is looked up among them and gets their
  // message, unlike 77.
  view_->OnTimer(15000);
  EXPECT_TRUE(Logged(log, cp949(u8"<<< OnTimer 타이머 아이디로 키 못찾음 >>> nIDEvent[77]")));
  EXPECT_TRUE(Logged(log, cp949(u8"<<< 자동재주문 키 못찾음 >>> nIDEvent[15000]")));
}

TEST_F(RealTimeTest, TheLinkCheckFiresOnce) {
  terminal::CConfigData& config = terminal::CConfigData::Instance();
  config.SetTSMatching(1);
  view_->InitAutoOrder();
  // Switched off before the timer fires, so the firing is logged but no link-mode dialog opens and
  // holds up the test.
  config.SetTSMatching(0);
  terminal::LogCapture log;
  // Three periods pass, so a timer that was not stopped after its first firing would show up in
  // the count.
  for (int i = 0; i < 3; ++i) {
    clock_->Advance(100);
    winport::PumpPending();
  }
  int firings = 0;
  for (const auto& line : log.lines()) {
    if (line.text.find("<<< OnTimer >>> nIDEvent:[5]") != std::string::npos) ++firings;
  }
  EXPECT_EQ(firings, 1);
}

TEST_F(OrderFlowTest, AWaitingSignalThatMeetsTheConfirmationIsOrderedOnce) {
  strategy_.SignalWaitOn = 1;
  strategy_.SignalWait = "3";
  AddStrategy(u8"반자동");
  int shown = 0;
  responder_->ScriptDialog(SemiAutoOrderDlg::kTemplateId, [&](winport::Dialog& dialog) {
    // Counts the openings, so a second confirmation for the same signal would be noticed.
    ++shown;
    // While the confirmation is open its loop handles the view's timers:
    // the waiting signal must not come round again.
    clock_->Advance(3000);
    winport::PumpPending();
    clock_->Advance(3000);
    winport::PumpPending();
    dynamic_cast<SemiAutoOrderDlg&>(dialog).order_button().UserClick();
  });
  Fire(Signal());
  ASSERT_EQ(view_->waiting_signals(), 1u);
  // The wait of 3 seconds ends here, and the replayed signal opens the confirmation while the
  // messages are being handled.
  clock_->Advance(3000);
  PumpUntilAnswered(1);
  winport::PumpPending();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(OrderRequests().size(), 1u);
  // One request carries all three orders, one for each account, so a second pass of the signal
  // would show up in either count.
  EXPECT_EQ(desk_->Orders().size(), 3u);
  EXPECT_EQ(view_->waiting_signals(), 0u);
}

}  // namespace
}  // namespace tradepilot::testing
