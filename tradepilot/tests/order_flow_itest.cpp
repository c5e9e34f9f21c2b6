// From a filled-order signal to the order TR on the wire and the reply in the
// order log, against the simulated server over loopback sockets.
#include "order_flow_fixture.h"
#include "order_sender.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

// Builds the 95 bytes of one buy order at market: key 3, action 1, account 10, password 24, code
// 12, then 1 + 9 + 6 + 2 + 7 + 20. The caller passes key, account and quantity at full width,
// since only the password and code are padded here; a shorter argument would shift every later
// field.
std::string ExpectedRecord(const char* key, const char* account, const char* password, const char* quantity,
                           const std::string& media) {
  return std::string(key) + "2" + account + winport::FixedField(password, 24) + winport::FixedField("101S3000", 12) +
         "3" + "000000000" + quantity + media.substr(0, 2) + "0000000" + std::string(20, ' ');
}

// The signal's quantity of 2 is multiplied per account by 1, 3 and 1, giving 2, 6 and 2. The first
// account is kept in the group as "12345678" but must leave under its link number, "1234567831".
TEST_F(OrderFlowTest, ThreeAccountsLeaveInOneTrAndTheirNumbersReachTheOrderLog) {
  AddStrategy(u8"자동");
  terminal::LogCapture log;
  Fire(Signal());
  PumpUntilAnswered(1);

  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& body = requests[0].body;
  // The header takes 250 bytes and the count 4; each order then adds a 95-byte record and 43 zero
  // bytes at the end. For three orders that is 254 + 285 + 129 = 668, and the zero tail starts at
  // 539.
  ASSERT_EQ(body.size(), 668u);
  EXPECT_EQ(body.substr(10, 8), "trader01");
  EXPECT_EQ(body.substr(62, 4), "0599");
  EXPECT_EQ(body.substr(250, 4), "0003");
  const std::string& media = view_->media_code();
  EXPECT_EQ(body.substr(254, 95), ExpectedRecord("001", "1234567831", "pw1", "000002", media));
  EXPECT_EQ(body.substr(349, 95), ExpectedRecord("002", "1111111131", "pw2", "000006", media));
  EXPECT_EQ(body.substr(444, 95), ExpectedRecord("003", "2222222231", "pw3", "000002", media));
  EXPECT_EQ(body.substr(539), std::string(129, '\0'));
  EXPECT_EQ(requests[0].request_kind, 1);
  EXPECT_TRUE(desk_->Problems().empty());

  const terminal::COrderLogList entries = OrderLog();
  ASSERT_EQ(entries.size(), 3u);
  std::vector<std::string> numbers;
  for (const auto& entry : entries) numbers.push_back(entry.m_strOrderNo);
  // Sorted because the test does not depend on the order in which the log returns its entries.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"0001001", "0001002", "0001003"}));
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 3);  // accepted orders wait for their fills
  EXPECT_EQ(view_->auto_reorders().timer_id(), 10001);
  // All three passwords start with "pw", so one search shows that none of them reached the log.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.text.find("pw"), std::string::npos) << line.text;
  }
}

// One TR carries at most fifteen orders. The keys run on across TRs, so the second one holds a
// single record with key 016, not 001.
TEST_F(OrderFlowTest, SixteenOrdersLeaveAsFifteenThenOne) {
  SetUpGroup(NumberedAccounts(16));
  AddStrategy(u8"자동");
  Fire(Signal());
  PumpUntilAnswered(2);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 2u);
  // 254 + 15 * (95 + 43) = 2324, and for the single order below 254 + 138 = 392.
  EXPECT_EQ(requests[0].body.size(), 2324u);
  EXPECT_EQ(requests[0].body.substr(250, 4), "0015");
  EXPECT_EQ(requests[1].body.size(), 392u);
  EXPECT_EQ(requests[1].body.substr(254, 3), "016");
  EXPECT_EQ(OrderLog().size(), 16u);
  EXPECT_TRUE(desk_->Problems().empty());
}

// The refusal here covers the whole reply: both orders leave the list, yet their log entries stay,
// with no number, the failed state and the server's message.
TEST_F(OrderFlowTest, ARefusedReplyRefusesEveryOrderAndTakesThemOffTheList) {
  SetUpGroup({{"1111111131", "1111111131", "pw", "1"}, {"2222222231", "2222222231", "pw", "1"}});
  AddStrategy(u8"자동");
  desk_->RefuseNextReply();
  Fire(Signal());
  PumpUntilAnswered(1);
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 0);
  const terminal::COrderLogList entries = OrderLog();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.m_strOrderNo, "");
    EXPECT_EQ(entry.m_strState, cp949(u8"접수실패"));
    EXPECT_EQ(entry.m_strMessage, cp949(u8"주문이 거부되었습니다."));
  }
}

// Only the record of key 2 is refused, so its neighbours in the same reply must keep their
// numbers. The desk numbers orders from their key, 1001 for key 1.
TEST_F(OrderFlowTest, ARecordRefusedByItsOwnFlagIsRefused) {
  AddStrategy(u8"자동");
  desk_->RefuseKey(2);
  Fire(Signal());
  PumpUntilAnswered(1);
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 2);
  EXPECT_EQ(terminal::COrderListManager::Instance().GetOrder("2"), nullptr);
  ASSERT_NE(terminal::COrderListManager::Instance().GetOrder("1"), nullptr);
  EXPECT_EQ(terminal::COrderListManager::Instance().GetOrder("1")->m_strOrderNo, "0001001");
}

TEST_F(OrderFlowTest, ARecordForAnOrderStillQueuedLeavesItQueued) {
  SetUpGroup(NumberedAccounts(16));
  AddStrategy(u8"자동");
  // The reply to the first fifteen also "accepts" the sixteenth, not yet sent.
  AddToFirstReply({sim::OrderReplyRecord(16, "0009999", "0000", false, cp949(u8"정상처리되었습니다."))});
  terminal::LogCapture log;
  Fire(Signal());
  // Waits for an idle queue and not for two TRs, so a sixteenth order that was lost shows in the
  // count below and not as a wait that runs out.
  ASSERT_TRUE(PumpUntilPatient([] { return QueueIdle(); }));

  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 2u) << "the sixteenth goes out in its turn";
  EXPECT_EQ(requests[1].body.substr(250, 4), "0001");
  EXPECT_EQ(requests[1].body.substr(254, 3), "016");
  const terminal::CRequestOrder* order = terminal::COrderListManager::Instance().GetOrder("16");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->m_strOrderNo, "0001016") << "its number comes from its own reply";
  for (const auto& entry : OrderLog()) EXPECT_NE(entry.m_strOrderNo, "0009999");
  EXPECT_TRUE(Logged(log, "Key[16], " + cp949(u8"주문번호") + "[0009999]"));
}

// The added record follows the desk's own three, so key 1 is already accepted when its refusal is
// read. The first answer wins: number, result and message stay, and the second is only logged.
TEST_F(OrderFlowTest, ASecondRecordOfAnAcceptedOrderDoesNotRefuseIt) {
  AddStrategy(u8"자동");
  AddToFirstReply({sim::OrderReplyRecord(1, "", "0701", true, cp949(u8"주문이 거부되었습니다."))});
  terminal::LogCapture log;
  Fire(Signal());
  PumpUntilAnswered(1);

  const terminal::CRequestOrder* order = terminal::COrderListManager::Instance().GetOrder("1");
  ASSERT_NE(order, nullptr) << "an accepted order stays in the order list";
  EXPECT_EQ(order->m_strOrderNo, "0001001");
  EXPECT_EQ(order->GetRequestReqult(), 1);
  EXPECT_EQ(order->GetRequestMsg(), cp949(u8"정상처리되었습니다."));
  for (const auto& entry : OrderLog()) EXPECT_EQ(entry.m_strState, cp949(u8"주문확인")) << entry.m_strKey;
  EXPECT_TRUE(Logged(log, cp949(u8"주문응답 중복 무시 Key[1]")));
}

// These orders are built by hand and put straight into the queue, so that amendments and
// cancellations are covered as well as buys and sells. The latter two carry 0 as their original
// order number.
TEST_F(OrderFlowTest, TheRecordsActionFollowsTheTradeType) {
  struct Case {
    const char8_t* trade_type;
    char action;
    const char* original_order;
  };
  static const Case kCases[] = {
      {u8"매수", '2', "0"}, {u8"매도", '1', "0"}, {u8"정정", '3', "1001"}, {u8"취소", '4', "1002"}};
  // Keys start at 1 because of the pre-increment below, which is why the received keys are
  // compared with i + 1.
  int key = 0;
  for (const Case& c : kCases) {
    terminal::CRequestOrder order;
    order.m_strOrderKey = std::to_string(++key);
    order.m_strTradeType = cp949(c.trade_type);
    order.m_strAccount = "1111111131";
    order.m_strPassword = "pw";
    order.m_strCode = "101S3000";
    order.m_strPriceType = cp949(u8"지정가");
    order.m_strPrice = "256.50";
    order.m_strQuantity = "1";
    order.m_strOrgOrderNo = c.original_order;
    auto info = std::make_unique<terminal::CReadyOrderInfo>();
    info->m_hWnd = view_->hwnd();
    info->m_Record = BuildReadyOrderRecord(order, view_->media_code());
    ASSERT_EQ(terminal::CReadyOrderInfoManager::Instance().AddReadyOrder(key, std::move(info)), 1);
  }
  terminal::CReadyOrderInfoManager::Instance().SendReadyOrder();
  PumpUntilAnswered(1);

  const auto received = desk_->Orders();
  ASSERT_EQ(received.size(), std::size(kCases));
  for (std::size_t i = 0; i < received.size(); ++i) {
    SCOPED_TRACE(winport::utf8(cp949(kCases[i].trade_type)));
    EXPECT_EQ(received[i].key, static_cast<int>(i) + 1);
    EXPECT_EQ(received[i].action, kCases[i].action);
    EXPECT_EQ(received[i].original_order, winport::ToInt(kCases[i].original_order));
  }
  EXPECT_TRUE(desk_->Problems().empty());
}

// The desk receives three orders but its reply holds one record. The reader must stop at the end
// of the data, whatever was sent, and the queue must still become free for the next signal.
TEST_F(OrderFlowTest, AShortReplyIsReadNoFurtherAndReleasesTheQueue) {
  AddStrategy(u8"자동");
  desk_->ShortenNextReply(1);
  Fire(Signal());
  PumpUntilAnswered(1);
  // The one answered order has its number; the two the reply left out are
  // recorded as failed, not sent again.
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 1);
  ASSERT_NE(terminal::COrderListManager::Instance().GetOrder("1"), nullptr);
  Fire(Signal());
  PumpUntilAnswered(2);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 2u);
  // Three, not five: the two unanswered orders did not go out again with the new ones.
  EXPECT_EQ(requests[1].body.substr(250, 4), "0003");
  EXPECT_EQ(desk_->Orders().size(), 6u);
}

TEST_F(OrderFlowTest, ALostReplyReleasesTheQueueAfterTheTimeOutAndNothingIsSentTwice) {
  AddStrategy(u8"자동");
  server_.DropNextReply();
  Fire(Signal());
  winport::PumpPending();  // the queue's call to send
  // The request must have reached the server before the clock moves, so that the time-out runs out
  // on a batch that is really in flight.
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  winport::PumpPending();
  EXPECT_EQ(terminal::CReadyOrderInfoManager::Instance().IsWorking(), 1);
  clock_->Advance(terminal::CReadyOrderInfoManager::kDefaultReplyTimeoutMs);
  ASSERT_TRUE(PumpUntilPatient([] { return QueueIdle(); }));
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 3);  // unconfirmed, kept for a late answer

  Fire(Signal());
  PumpUntilAnswered(2);
  const auto requests = OrderRequests();
  ASSERT_EQ(requests.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& request : requests) {
    const int count = winport::ToInt(request.body.substr(250, 4));
    // Keys are the first three bytes of each 95-byte record, the records starting at offset 254.
    // After sorting, a key sent twice would stand next to itself.
    for (int i = 0; i < count; ++i) keys.push_back(request.body.substr(254 + 95 * static_cast<std::size_t>(i), 3));
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  EXPECT_EQ(keys.size(), 6u);
}

// With T the time-out, the first reply arrives 40 s after its request and the second T + 20 s
// after it. The steps work only if T is at least 30 s and under 40 s: the first batch must time
// out before its reply, and that reply must fall within the first 10 s step.
TEST_F(OrderFlowTest, AShortLateReplyOfATimedOutBatchLeavesTheBatchInFlightNowAlone) {
  AddStrategy(u8"자동");
  terminal::LogCapture log;
  terminal::CReadyOrderInfoManager& queue = terminal::CReadyOrderInfoManager::Instance();
  // The first batch is answered by a reply of only its header, 40 s late.
  AnswerFirstWithItsHeaderOnly();
  server_.DelayNextReply(40000);
  SendAndAwaitRequest([&] { Fire(Signal()); });
  clock_->Advance(terminal::CReadyOrderInfoManager::kDefaultReplyTimeoutMs);
  ASSERT_TRUE(PumpUntilPatient([] { return QueueIdle(); }));

  // The second batch's reply comes 20 s after it, within its time-out; a
  // third batch waits for it.
  server_.DelayNextReply(20000);
  SendAndAwaitRequest([&] { Fire(Signal()); });
  Fire(Signal());
  winport::PumpPending();
  clock_->Advance(10000);  // the first batch's late reply arrives
  // The log line is the sign to wait for, because the right outcome changes nothing in the queue.
  // Pumping once more then gives a wrongly posted send the chance to run before the checks.
  ASSERT_TRUE(PumpUntilPatient([&] { return Logged(log, cp949(u8"SetOrder:: HALCYONHEADER_st 사이즈 작음")); }));
  winport::PumpPending();
  EXPECT_EQ(queue.IsWorking(), 1) << "the second batch is still in flight";
  EXPECT_EQ(OrderRequests().size(), 2u) << "the third batch waits for the second's reply";
  // The first signal used keys 1 to 3, so 4 to 6 belong to the second batch.
  for (const char* key : {"4", "5", "6"}) {
    EXPECT_NE(terminal::COrderListManager::Instance().GetOrder(key), nullptr) << key << " still awaits its reply";
  }

  clock_->Advance(10000);  // the second batch's reply
  PumpUntilAnswered(3);
  // Six and not nine, as the first TR was answered by the fixture's handler without passing
  // through the desk.
  EXPECT_EQ(desk_->Orders().size(), 6u) << "the second and third batches";
  for (const char* key : {"4", "5", "6"}) {
    const CRequestOrder* order = terminal::COrderListManager::Instance().GetOrder(key);
    ASSERT_NE(order, nullptr) << key;
    EXPECT_FALSE(order->m_strOrderNo.empty()) << key << " got its number";
  }
}

TEST_F(OrderFlowTest, ARefusedTrShowsItsMessageAndReleasesTheQueue) {
  AddStrategy(u8"자동");
  // The Korean text takes 24 bytes in code page 949, so the message is 124 bytes long. The cut at
  // 80 falls among the exclamation marks and splits no two-byte character.
  const std::string reason = cp949(u8"주문가능시간이 아닙니다.") + std::string(100, '!');
  server_.RefuseNextReply(reason);
  Fire(Signal());
  ASSERT_TRUE(PumpUntilPatient([] { return QueueIdle(); }));
  EXPECT_EQ(view_->last_message(), reason.substr(0, 80));
  EXPECT_EQ(view_->message_label().text(), reason.substr(0, 80));
  // Nothing answered the orders: they are recorded as failed and leave the list.
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 0);
  EXPECT_EQ(OrderLog().size(), 3u);
}

// A reply that ends after the header has no count and no records to read. It must neither number
// an order nor leave the queue waiting.
TEST_F(OrderFlowTest, AReplyOfOnlyItsHeaderTouchesNoOrder) {
  AddStrategy(u8"자동");
  server_.SetHandler(sim::kOrderTrCode, [](const terminal::TrRequestFrame&) {
    return sim::ScriptedReply{{{std::string(250, ' ')}}, "", "0000", false};
  });
  Fire(Signal());
  ASSERT_TRUE(PumpUntilPatient([] { return QueueIdle(); }));
  EXPECT_EQ(OrderRequests().size(), 1u);
  // Unanswered, so recorded as failed by the queue; none got a number.
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 0);
  for (const auto& entry : OrderLog()) EXPECT_EQ(entry.m_strOrderNo, "");
}

}  // namespace
}  // namespace tradepilot::testing
