// The ready-order queue's cycle: post, batch, reply, release.
#include "terminal/userstore/ready_order.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "terminal/messages.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

// Takes orders through the queue's whole cycle on a test clock: Queue registers an order and adds
// its key, SendReadyOrder posts UM_PAGE_COMMAND 7 to one window, TakeBatch plays that window
// fetching its keys, and Reply deletes the answered keys, releases the batch and asks for the next
// post. The queue and the order list are singletons, so the tests look at both. One batch is in
// flight at a time, and several tests check what ends it: a reply, a timeout or a closed window.
// Posted messages arrive only once they are pumped.
class ReadyOrderTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    CConfigData::Instance().SetSecurities("Velcor");
    CConfigData::Instance().SetUserId("user1");
    ASSERT_EQ(CUserDataMng::Instance().Init("TSAutoOrder_QZ"), 1);
  }
  void TearDown() override {
    // This also starts the order keys at 1 again, as the last test shows, so no test inherits keys
    // from the one before.
    CUserDataMng::DestroyInstance();
    SandboxTest::TearDown();
  }

  // Registers an order under `key` and queues it for `window`.
  void Queue(int key, HWND window) {
    auto order = std::make_unique<CRequestOrder>();
    order->m_strOrderKey = std::to_string(key);
    order->m_strAccount = "1234567831";
    order->m_strPassword = "pw";
    order->m_strOrderTime = "20260105090000";
    order->m_strQuantity = "1";
    // Copied out first, because the order is moved away in the same call that needs its key.
    const std::string key_text = order->m_strOrderKey;
    ASSERT_EQ(orders().AddOrder(key_text, std::make_unique<CRequestData>(std::move(order))), 1);
    auto info = std::make_unique<CReadyOrderInfo>();
    info->m_hWnd = window;
    info->m_Record = std::string(95, ' ');
    ASSERT_EQ(queue().AddReadyOrder(key, std::move(info)), 1);
  }

  // The UM_PAGE_COMMAND 7 posts a window has received so far.
  static std::size_t SendCalls(const RecordingWindow& window) {
    std::size_t n = 0;
    for (const Received& r : window.UserMessages()) n += r.message == UM_PAGE_COMMAND && r.wParam == 7;
    return n;
  }

  // What a window does on wParam 7 and on its reply: take the batch (and
  // the number its TR is tagged with), then delete the keys the reply
  // answers and release the batch the reply names (the last one taken
  // unless told).  Reply gives how many of those keys the queue was waiting
  // to hear of.
  std::vector<int> TakeBatch(HWND window) {
    std::vector<int> keys;
    std::map<int, CReadyOrderInfo*> entries;
    const int count = queue().GetReadyOrderList(window, keys, entries);
    EXPECT_EQ(static_cast<std::size_t>(count), keys.size());
    // The list may hold more than one batch, 16 keys for instance; it is cut to the part that goes
    // out, since the queue counts only those as sent.
    keys.resize(std::min<std::size_t>(keys.size(), CReadyOrderInfoManager::kMaxBatch));
    // Read after the list is taken and kept, because a later batch replaces the queue's own
    // number.
    taken_batch_ = queue().BatchInFlight();
    return keys;
  }
  int Reply(const std::vector<int>& answered) { return Reply(answered, taken_batch_); }
  int Reply(const std::vector<int>& answered, std::uint32_t batch) {
    int settled = 0;
    // Adds 1 for a key still awaited and 0 for any other. The deletes must come before the
    // release, which records what is left of the batch as failed.
    for (int key : answered) settled += queue().DeleteReadyOrder(key);
    queue().ReleaseBatch(batch);
    queue().SendReadyOrder();
    return settled;
  }

  static CReadyOrderInfoManager& queue() { return CReadyOrderInfoManager::Instance(); }
  static COrderListManager& orders() { return COrderListManager::Instance(); }

  std::uint32_t taken_batch_ = 0;
  ScopedManualClock clock_;
  RecordingWindow first_{kTestWindowClass};
  RecordingWindow second_{kTestWindowClass};
};

TEST_F(ReadyOrderTest, PostBatchAndReleaseServeTwoWindowsInTurn) {
  Queue(1, first_.hwnd());
  Queue(2, second_.hwnd());
  Queue(3, first_.hwnd());

  queue().SendReadyOrder();
  EXPECT_EQ(SendCalls(first_), 0u) << "the queue posts, it does not call the window";
  PumpPending();
  ASSERT_EQ(SendCalls(first_), 1u);
  // The queue counts as busy from the post on, before the window has taken its batch.
  EXPECT_EQ(queue().IsWorking(), 1);

  queue().SendReadyOrder();  // busy: nothing more is posted
  PumpPending();
  EXPECT_EQ(SendCalls(first_) + SendCalls(second_), 1u);

  // Keys 1 and 3 go together although 2 was queued between them: a batch gathers the keys of one
  // window.
  EXPECT_EQ(TakeBatch(first_.hwnd()), (std::vector<int>{1, 3}));
  Reply({1, 3});
  // Reply has already called SendReadyOrder, so pumping alone brings the second window its turn.
  PumpPending();
  EXPECT_EQ(SendCalls(second_), 1u);
  EXPECT_EQ(TakeBatch(second_.hwnd()), (std::vector<int>{2}));
  Reply({2});
  PumpPending();
  EXPECT_EQ(queue().IsWorking(), 0);
  EXPECT_EQ(queue().GetCount(), 0);
}

TEST_F(ReadyOrderTest, ABatchHoldsFifteenAndTheSixteenthGoesNext) {
  for (int key = 1; key <= 16; ++key) Queue(key, first_.hwnd());
  queue().SendReadyOrder();
  PumpPending();
  std::vector<int> keys;
  std::map<int, CReadyOrderInfo*> entries;
  EXPECT_EQ(queue().GetReadyOrderList(first_.hwnd(), keys, entries), 16);
  // The list was fetched without TakeBatch, so the number Reply uses must be stored by hand.
  taken_batch_ = queue().BatchInFlight();
  EXPECT_EQ(entries.size(), 16u);
  EXPECT_EQ(keys.front(), 1);
  EXPECT_EQ(keys.back(), 16);
  // A second look while the batch is in flight hands out nothing.
  EXPECT_EQ(queue().GetReadyOrderList(first_.hwnd(), keys, entries), 0);

  std::vector<int> sent(15);
  for (int i = 0; i < 15; ++i) sent[static_cast<std::size_t>(i)] = i + 1;
  Reply(sent);
  PumpPending();
  // Key 16 was listed but lay outside the batch of 15, so the release leaves it waiting and it
  // gets a post of its own.
  EXPECT_EQ(SendCalls(first_), 2u);
  EXPECT_EQ(TakeBatch(first_.hwnd()), std::vector<int>{16});
}

TEST_F(ReadyOrderTest, AnOrderTheReplyDoesNotAnswerIsRecordedFailedAndNeverResent) {
  Queue(4, first_.hwnd());
  Queue(5, first_.hwnd());
  queue().SendReadyOrder();
  PumpPending();
  ASSERT_EQ(TakeBatch(first_.hwnd()), (std::vector<int>{4, 5}));
  Reply({4});
  PumpPending();
  EXPECT_EQ(SendCalls(first_), 1u) << "order 5 was sent once and must not be offered again";
  EXPECT_EQ(queue().GetCount(), 0);
  EXPECT_EQ(orders().GetOrder("5"), nullptr);

  COrderLogList log;
  ASSERT_EQ(CUserDataMng::Instance().GetOrderLog(log, "20260105000000", "20260105999999", "Velcor", "user1", "", "",
                                                 ""),
            1);
  EXPECT_EQ(log[0].m_strKey, "5");
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"접수실패"));
  EXPECT_FALSE(log[0].m_strMessage.empty());
}

TEST_F(ReadyOrderTest, AShortReplyReleasesTheQueueAndSettlesItsBatch) {
  Queue(6, first_.hwnd());
  queue().SendReadyOrder();
  PumpPending();
  ASSERT_EQ(TakeBatch(first_.hwnd()), std::vector<int>{6});
  // With no key answered, the release alone has to clear the busy flag and settle order 6.
  Reply({});
  EXPECT_EQ(queue().IsWorking(), 0);
  EXPECT_EQ(queue().GetCount(), 0);
}

TEST_F(ReadyOrderTest, KeysAreMatchedByTheirIntegerValue) {
  Queue(7, first_.hwnd());
  EXPECT_NE(orders().GetOrder("007"), nullptr);
  EXPECT_NE(orders().GetOrder("0000007"), nullptr);
  EXPECT_EQ(orders().GetOrder("7"), orders().GetOrder("007"));
  EXPECT_EQ(orders().AddOrder("007", std::make_unique<CRequestData>(std::make_unique<CRequestOrder>())), 0)
      << "\"007\" is the key \"7\" already in use";
  EXPECT_EQ(queue().AddReadyOrder(7, std::make_unique<CReadyOrderInfo>(CReadyOrderInfo{first_.hwnd(), ""})), 0);

  // Order numbers match by value too, "0001234" and "1234" being the same, and the account matches
  // with or without its hyphen.
  orders().GetOrder("7")->m_strOrderNo = "0001234";
  EXPECT_EQ(orders().GetOrderData("1234", "12345678-31"), orders().GetOrder("7"));
  orders().DeleteOrder("00001234", "1111111131");
  EXPECT_NE(orders().GetOrder("7"), nullptr) << "the same number of another account is another order";
  orders().DeleteOrder("00001234", "12345678-31");
  EXPECT_EQ(orders().GetOrder("7"), nullptr);
}

TEST_F(ReadyOrderTest, OrderKeysSkipKeysInUseAndStayWithinThreeDigits) {
  Queue(1, first_.hwnd());
  Queue(2, first_.hwnd());
  EXPECT_EQ(orders().GetOrderKey(), "3");
  // Only 997 keys are free, so 2000 draws must hand out some again; keys 1 and 2 stay out because
  // orders hold them.
  for (int i = 0; i < 2000; ++i) {
    const int key = std::stoi(orders().GetOrderKey());
    ASSERT_GE(key, 1);
    ASSERT_LE(key, 999);
    ASSERT_NE(key, 1);
    ASSERT_NE(key, 2);
  }
}

TEST_F(ReadyOrderTest, ADestroyedWindowsEntriesLeaveAndItsBusyFlagIsCleared) {
  auto doomed = std::make_unique<RecordingWindow>(kTestWindowClass);
  Queue(1, doomed->hwnd());
  Queue(2, second_.hwnd());
  queue().SendReadyOrder();
  PumpPending();
  ASSERT_EQ(TakeBatch(doomed->hwnd()), std::vector<int>{1});
  doomed.reset();  // closed while its batch is in flight

  // No reply comes and the test sends nothing itself; a second on the clock is enough for the
  // queue to drop the closed window's batch and post to the other.
  clock_->Advance(1000);
  PumpPending();
  EXPECT_EQ(SendCalls(second_), 1u);
  EXPECT_EQ(queue().GetCount(), 1);
  EXPECT_EQ(TakeBatch(second_.hwnd()), std::vector<int>{2});
}

TEST_F(ReadyOrderTest, WaitingEntriesOfAClosedWindowAreNeverOffered) {
  auto doomed = std::make_unique<RecordingWindow>(kTestWindowClass);
  Queue(1, doomed->hwnd());
  Queue(2, second_.hwnd());
  // Closed before the first post, so order 1 has to leave both the queue and the order list
  // without ever being sent.
  doomed.reset();
  queue().SendReadyOrder();
  PumpPending();
  EXPECT_EQ(SendCalls(second_), 1u);
  EXPECT_EQ(queue().GetCount(), 1);
  EXPECT_EQ(orders().GetOrder("1"), nullptr) << "never sent, so nothing will answer it";
  EXPECT_NE(orders().GetOrder("2"), nullptr);
}

TEST_F(ReadyOrderTest, ABatchWithoutReplyIsReleasedUnconfirmedAndItsLateReplyFreesNothingElse) {
  queue().SetReplyTimeout(30000);
  Queue(1, first_.hwnd());
  Queue(2, second_.hwnd());
  queue().SendReadyOrder();
  PumpPending();
  ASSERT_EQ(TakeBatch(first_.hwnd()), std::vector<int>{1});
  // The next TakeBatch overwrites taken_batch_, and the late reply must still name this batch.
  const std::uint32_t first_batch = taken_batch_;

  clock_->Advance(29000);
  PumpPending();
  EXPECT_EQ(SendCalls(second_), 0u);
  // 29000 + 1000 reaches the 30000 ms set above exactly; one second earlier the second window had
  // no post.
  clock_->Advance(1000);
  PumpPending();
  EXPECT_EQ(SendCalls(second_), 1u);
  ASSERT_NE(orders().GetOrder("1"), nullptr) << "an unconfirmed order stays for a late reply";
  EXPECT_EQ(orders().GetOrder("1")->m_strData5, winport::cp949(u8"주문전송"));
  ASSERT_EQ(TakeBatch(second_.hwnd()), std::vector<int>{2});

  EXPECT_EQ(Reply({1}, first_batch), 1) << "the late reply of the first batch still settles its order";
  EXPECT_EQ(queue().IsWorking(), 1) << "the second batch is still in flight";
  EXPECT_EQ(queue().DeleteReadyOrder(1), 0) << "answered once already";
  Reply({2});
  EXPECT_EQ(queue().IsWorking(), 0);
  EXPECT_EQ(queue().GetCount(), 0);
}

TEST_F(ReadyOrderTest, AReplyRecordOfAnyKeyButTheBatchsChangesNothing) {
  Queue(1, first_.hwnd());
  Queue(2, second_.hwnd());
  Queue(3, first_.hwnd());
  queue().SendReadyOrder();
  PumpPending();
  ASSERT_EQ(TakeBatch(first_.hwnd()), (std::vector<int>{1, 3}));

  // Still queued, answered twice, never queued: none is an answer.
  EXPECT_EQ(Reply({2, 1, 1, 3, 3, 99}), 2);
  PumpPending();
  // Of the six records only the first 1 and the first 3 count, which gives the 2 above; the record
  // for key 2 came before its batch and must not remove it.
  EXPECT_EQ(queue().GetCount(), 1) << "order 2 waits for its turn";
  ASSERT_EQ(SendCalls(second_), 1u);
  EXPECT_EQ(TakeBatch(second_.hwnd()), std::vector<int>{2});
  EXPECT_EQ(Reply({2}), 1);
  EXPECT_EQ(queue().GetCount(), 0);
}

TEST_F(ReadyOrderTest, OnlyTheReplyOfTheBatchInFlightReleasesIt) {
  Queue(1, first_.hwnd());
  Queue(2, first_.hwnd());
  Queue(3, second_.hwnd());
  queue().SendReadyOrder();
  PumpPending();
  ASSERT_EQ(TakeBatch(first_.hwnd()), (std::vector<int>{1, 2}));
  const std::uint32_t timed_out = taken_batch_;
  clock_->Advance(CReadyOrderInfoManager::kDefaultReplyTimeoutMs);
  PumpPending();
  ASSERT_EQ(TakeBatch(second_.hwnd()), std::vector<int>{3});
  // The cases below rest on the two batches having different numbers.
  ASSERT_NE(taken_batch_, timed_out);

  struct Case {
    const char* name;
    std::vector<int> answered;
    std::uint32_t batch;
  };
  const Case kCases[] = {
      {"short late reply of the batch that timed out", {}, timed_out},
      {"late reply with a record of its own", {1}, timed_out},
      {"a number no batch had", {}, taken_batch_ + 1},
      {"no number", {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Reply also calls SendReadyOrder, which must not start another batch while order 3 is in
    // flight. The second case answers order 1, yet it does not release the batch.
    Reply(c.answered, c.batch);
    EXPECT_EQ(queue().IsWorking(), 1);
    EXPECT_NE(orders().GetOrder("3"), nullptr) << "order 3 still awaits its reply";
  }
  EXPECT_EQ(Reply({3}), 1);
  EXPECT_EQ(queue().IsWorking(), 0);
  // Order 2 timed out with order 1 and no case answered it, so its key is still awaited.
  EXPECT_EQ(Reply({2}, timed_out), 1) << "the other late order is still settled by its record";
}

TEST_F(ReadyOrderTest, AClosedStoreStartsItsOrderKeysAgain) {
  EXPECT_EQ(orders().GetOrderKey(), "1");
  EXPECT_EQ(orders().GetOrderKey(), "2");
  CUserDataMng::DestroyInstance();
  EXPECT_EQ(orders().GetOrderKey(), "1");
}

}  // namespace
}  // namespace terminal
