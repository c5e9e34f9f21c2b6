// The communication library against the simulated trading server on a real
// loopback socket.
#include "terminal/commgate/commgate.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "terminal/messages.h"
#include "trading_server.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

// Sends requests through the communication library to a simulated server on loopback and checks
// what the reply windows receive. Descriptor and Request build and submit one request, and
// ReplyLog copies what a window is told. A request returns before its reply is delivered, so the
// tests let messages run with WaitFor before they look at a log. Pushed real-time records are
// tested in a second fixture, where a marker record sent after each push shows that the push has
// been dealt with.
std::unique_ptr<TR_REQUEST_INFO> Descriptor(std::string_view tr_code, BYTE kind, std::vector<HWND> windows,
                                            std::string body = "body") {
  auto request = std::make_unique<TR_REQUEST_INFO>();
  request->request_type = kRequestTypeTran;
  request->request_kind = kind;
  request->window_id = 7;
  request->SetTrCode(tr_code);
  request->reply_windows = std::move(windows);
  request->SetBody(std::move(body));
  return request;
}

// Hands the descriptor over in a list of one. The returned code only says whether the request was
// accepted; a failed connection still shows up later as a reply.
char Request(std::unique_ptr<TR_REQUEST_INFO> request) {
  TrRequestList list;
  list.push_back(std::move(request));
  return CommRequestData(0, std::move(list), 0, 0, -1, 1);
}

std::unique_ptr<RealRegistration> Registration(std::vector<std::string> kinds, std::vector<std::string> keys) {
  auto registration = std::make_unique<RealRegistration>();
  registration->kinds = std::move(kinds);
  registration->keys = std::move(keys);
  return registration;
}

// What a window saw of its TR replies, copied while the records were valid.
struct ReplyLog {
  // The first four vectors grow together, one element for each UM_TRDATA, so the same index in
  // each belongs to the same reply. The messages vector grows on UM_TRMSG by itself, so its
  // indexes need not line up with the others.
  std::vector<BYTE> kinds;
  std::vector<std::uint32_t> tags;
  std::vector<WPARAM> flags;
  std::vector<TextRows> rows;
  std::vector<std::string> messages;

  // The handler captures this log by address, so the log must not be moved or destroyed while the
  // window can still receive replies. It also takes the place of a handler set earlier on the
  // window.
  void Attach(RecordingWindow& window) {
    window.handler = [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == UM_TRDATA) {
        const auto* reply = reinterpret_cast<const TR_REPLY_INFO*>(lParam);
        kinds.push_back(reply->request_kind);
        tags.push_back(reply->caller_tag);
        flags.push_back(wParam);
        rows.push_back(reply->rows);
      } else if (message == UM_TRMSG) {
        messages.push_back(reinterpret_cast<const TR_MSG_INFO*>(lParam)->text);
      }
      return std::nullopt;
    };
  }
};

class CommgateTest : public SandboxTest {
 protected:
  // The port is asked from the running server, so the listening check has to come before the
  // library is pointed at it.
  void SetUp() override {
    SandboxTest::SetUp();
    ASSERT_TRUE(server_.listening());
    CommSetServer("127.0.0.1", server_.port());
  }
  // The library is shut down while the server and the windows still exist, since members of the
  // fixture are destroyed only after TearDown.
  void TearDown() override {
    CommShutdown();
    SandboxTest::TearDown();
  }

  sim::TradingServer server_;
  RecordingWindow first_{kTestWindowClass};
  RecordingWindow second_{kTestWindowClass};
};

TEST_F(CommgateTest, ReplyReachesEveryWindowOfTheFirstListAfterTheRequestReturned) {
  server_.SetReply("PIIO3724", {{{"1"}}, "", "0000", false});
  ReplyLog first_log, second_log;
  first_log.Attach(first_);
  second_log.Attach(second_);

  auto request = Descriptor("PIIO3724", 5, {first_.hwnd(), second_.hwnd()});
  // The tag goes out with the request and must come back unchanged in the reply given to both
  // windows.
  request->caller_tag = 0x12345678;
  EXPECT_EQ(Request(std::move(request)), kCommSent);
  // Checked before the test lets messages run, so a reply counted here would have been delivered
  // during the call itself.
  EXPECT_EQ(first_.Count(UM_TRDATA), 0u) << "delivered inside CommRequestData";

  ASSERT_TRUE(WaitFor([&] { return first_log.kinds.size() == 1 && second_log.kinds.size() == 1; }));
  for (const ReplyLog* log : {&first_log, &second_log}) {
    EXPECT_EQ(log->kinds[0], 5);
    EXPECT_EQ(log->tags[0], 0x12345678u);
    EXPECT_EQ(log->flags[0], 0u);
    EXPECT_EQ(log->rows[0], (TextRows{{"1"}}));
  }
  // Two windows were answered, but the server must have seen a single request; the library spreads
  // the one reply itself.
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].tr_code, "PIIO3724");
  EXPECT_EQ(requests[0].window_id, 7);
  EXPECT_EQ(requests[0].body, "body");
}

TEST_F(CommgateTest, OrderReplyCarriesTheOrderFlagAndReachesARepeatedWindowOnce) {
  const std::string message = winport::cp949(u8"주문이 접수되었습니다.");
  server_.SetReply("pibofwng", {{{std::string(254, '0')}}, message, "0000", false});
  ReplyLog log;
  log.Attach(first_);
  // The same window is listed twice. It must get the reply once, not once for each place in the
  // list.
  ASSERT_EQ(Request(Descriptor("pibofwng", 1, {first_.hwnd(), first_.hwnd()})), kCommSent);
  ASSERT_TRUE(WaitFor([&] { return !log.kinds.empty(); }));
  // WaitFor stops at the first delivery, so the remaining messages are drained here; otherwise a
  // second delivery could go unnoticed by the count below.
  PumpPending();
  EXPECT_EQ(log.kinds.size(), 1u);
  // The wParam is 1 for this order request, where the PIIO3724 reply in the test above carried 0.
  EXPECT_EQ(log.flags[0], 1u);
  EXPECT_EQ(log.messages, std::vector<std::string>{message});
  // The message comes before the data, so a screen shows the reply's own texts last.
  EXPECT_EQ(first_.UserMessages()[0].message, UM_TRMSG);
}

TEST_F(CommgateTest, ReplyRecordCountsTheBytesOfItsFields) {
  server_.SetReply("JANGO001", {{{"ab", "cde"}, {"f"}}, "", "0000", false});
  DWORD length = 0;
  first_.handler = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == UM_TRDATA) length = reinterpret_cast<const TR_REPLY_INFO*>(lParam)->data_length;
    return std::nullopt;
  };
  ASSERT_EQ(Request(Descriptor("JANGO001", 3, {first_.hwnd()})), kCommSent);
  ASSERT_TRUE(WaitFor([&] { return first_.Count(UM_TRDATA) == 1; }));
  // The fields "ab", "cde" and "f" give 2 + 3 + 1 = 6; neither field nor row boundaries add to the
  // length.
  EXPECT_EQ(length, 6u);
}

TEST_F(CommgateTest, RefusesDescriptorsItCannotSend) {
  auto no_window = Descriptor("PIIO3724", 5, {});
  auto short_body = Descriptor("PIIO3724", 5, {first_.hwnd()});
  // Set after SetBody, so the descriptor claims 99 bytes while it holds only the four of "body".
  short_body->body_length = 99;
  struct Case {
    const char* name;
    TrRequestList list;
  };
  // The lists own their descriptors through unique_ptr and cannot be copied, so each is filled in
  // place with push_back, and the loop takes the cases by non-const reference to move them out.
  std::vector<Case> cases;
  cases.push_back({"empty list", {}});
  cases.push_back({"null descriptor", {}});
  cases.back().list.push_back(nullptr);
  cases.push_back({"no reply window", {}});
  cases.back().list.push_back(std::move(no_window));
  cases.push_back({"body shorter than its length", {}});
  cases.back().list.push_back(std::move(short_body));
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommRequestData(first_.hwnd(), std::move(c.list)), kCommRefused);
  }
  // A refusal must happen before anything is sent, so the server has no request to show.
  EXPECT_EQ(server_.Requests().size(), 0u);
}

TEST_F(CommgateTest, AReplyThatNeverComesBlocksNothing) {
  server_.DropNextReply();
  ASSERT_EQ(Request(Descriptor("pibofidf", 3, {first_.hwnd()})), kCommSent);
  // Waits until the server has taken the first request, so that the dropped reply is spent on this
  // one and not on the request sent further down.
  ASSERT_TRUE(CallFromOtherThread([&] { return server_.WaitForRequests(1, 5000); }));
  SetTimer(first_.hwnd(), 1, 10);
  // Timer messages arrive only while the message loop runs, so two ticks show that the unanswered
  // request does not hold the thread.
  ASSERT_TRUE(WaitFor([&] { return first_.Count(WM_TIMER) >= 2; }));
  ASSERT_EQ(Request(Descriptor("pibofidf", 4, {first_.hwnd()})), kCommSent);
  // Exactly one reply: the second request is answered although the first is still open.
  ASSERT_TRUE(WaitFor([&] { return first_.Count(UM_TRDATA) == 1; }));
  KillTimer(first_.hwnd(), 1);
}

TEST_F(CommgateTest, ARefusedRequestGetsItsTextAndAnEmptyReply) {
  const std::string text = winport::cp949(u8"주문이 거부되었습니다.");
  server_.RefuseNextReply(text);
  ReplyLog log;
  log.Attach(first_);
  ASSERT_EQ(Request(Descriptor("pibofwng", 1, {first_.hwnd()})), kCommSent);
  // Waiting for the data is enough to have the text as well, because the message is delivered
  // before the data.
  ASSERT_TRUE(WaitFor([&] { return !log.kinds.empty(); }));
  EXPECT_EQ(log.messages, std::vector<std::string>{text});
  // A refused request still ends with a UM_TRDATA that has no rows, so a window waiting for kind 1
  // learns that its request is over.
  EXPECT_TRUE(log.rows[0].empty());
  EXPECT_EQ(log.kinds[0], 1);
}

TEST_F(CommgateTest, AReplyCutShortFailsItsRequestAndTheNextRequestReconnects) {
  // Only the first five bytes of the reply are sent, so the library has to notice a connection
  // that ends in the middle of a record.
  server_.CutShortNextReply(5);
  ReplyLog log;
  log.Attach(first_);
  ASSERT_EQ(Request(Descriptor("pihofidw", 4, {first_.hwnd()})), kCommSent);
  ASSERT_TRUE(WaitFor([&] { return !log.kinds.empty(); }));
  EXPECT_TRUE(log.rows[0].empty());
  ASSERT_EQ(log.messages.size(), 1u);
  // This text is the library's own, saying that there is no connection to the server; the server
  // sent none.
  EXPECT_EQ(log.messages[0], winport::cp949(u8"서버와 연결되어 있지 않습니다."));

  server_.SetReply("pihofidw", {{{"x"}}, "", "0000", false});
  // Nothing in the test asks for a new connection, so sending the next request has to open one by
  // itself.
  ASSERT_EQ(Request(Descriptor("pihofidw", 4, {first_.hwnd()})), kCommSent);
  ASSERT_TRUE(WaitFor([&] { return log.kinds.size() == 2; }));
  EXPECT_EQ(log.rows[1], (TextRows{{"x"}}));
}

TEST_F(CommgateTest, ADelayedReplyWaitsForTheClock) {
  const ScopedManualClock clock;
  ReplyLog log;
  log.Attach(first_);
  // The delay applies to the next reply only, so it holds kind 1 while kind 2 is answered at once.
  server_.DelayNextReply(30000);
  ASSERT_EQ(Request(Descriptor("CHEGYUL0", 1, {first_.hwnd()})), kCommSent);
  // The next request's reply passes the delayed one on the same connection,
  // so its arrival shows that the first is being held.
  ASSERT_EQ(Request(Descriptor("CHEGYUL0", 2, {first_.hwnd()})), kCommSent);
  ASSERT_TRUE(WaitFor([&] { return log.kinds.size() == 1; }));
  EXPECT_EQ(log.kinds[0], 2);
  // The clock is moved by exactly the delay. The held reply then arrives second and still carries
  // kind 1, so replies are matched to their requests and not to the order of sending.
  clock->Advance(30000);
  ASSERT_TRUE(WaitFor([&] { return log.kinds.size() == 2; }));
  EXPECT_EQ(log.kinds[1], 1);
}

TEST_F(CommgateTest, RequestsLargerThanTheSocketTakesAtOnceArriveWholeAndInOrder) {
  ReplyLog log;
  log.Attach(first_);
  // 6 << 20 is 6,291,456 bytes, too much for one send, so the rest of it has to wait until the
  // socket takes more.
  const std::string large(6u << 20, 'L');
  ASSERT_EQ(Request(Descriptor("PIIO3724", 1, {first_.hwnd()}, large)), kCommSent);
  ASSERT_EQ(Request(Descriptor("PIIO3724", 2, {first_.hwnd()}, "small")), kCommSent);
  ASSERT_TRUE(WaitFor([&] { return log.kinds.size() == 2; }));
  // The small request is submitted while the large one may still be partly unsent; its bytes must
  // queue behind that rest and not land in the middle of it.
  EXPECT_EQ(log.kinds, (std::vector<BYTE>{1, 2}));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, large);
  EXPECT_EQ(requests[1].body, "small");
}

TEST_F(CommgateTest, AServerThatIsNotThereFailsTheRequestFromTheLoop) {
  CommSetServer("127.0.0.1", 1);  // nothing listens on port 1
  ReplyLog log;
  log.Attach(first_);
  // Accepted even though the connection will fail: the failure is reported later as an empty reply
  // with one message, the same way as a lost connection, so callers have one path to handle.
  EXPECT_EQ(Request(Descriptor("PIIO3724", 5, {first_.hwnd()})), kCommSent);
  EXPECT_EQ(first_.Count(UM_TRDATA), 0u);
  ASSERT_TRUE(WaitFor([&] { return !log.kinds.empty(); }));
  EXPECT_TRUE(log.rows[0].empty());
  EXPECT_EQ(log.messages.size(), 1u);
}

// Adds a third window that is registered for the marker quote and whose request opens the
// connection. Tests use first_ and second_ for the registrations they examine and leave third_ to
// PushAndSettle.
class CommgateRealTimeTest : public CommgateTest {
 protected:
  // Connects by one request, so pushes have somewhere to go.
  void Connect() {
    ASSERT_EQ(Request(Descriptor("PIIO3724", 5, {third_.hwnd()})), kCommSent);
    ASSERT_TRUE(WaitFor([&] { return third_.Count(UM_TRDATA) == 1; }));
  }
  // Pushes, then a marker record everybody registered for, so the test knows
  // the first push has been handled when the marker arrives.
  void PushAndSettle(const RealPushFrame& push) {
    server_.Push(push);
    server_.Push(RealPushFrame{kRealQuote, 'K', "MARKER", {{}, {"", "1"}}});
    const std::size_t seen = third_.Count(UM_REALDATA);
    // Waits for exactly one more quote on the third window. A pushed record must therefore not be
    // a quote of kind K with code MARKER itself, or the count could pass the awaited value.
    ASSERT_TRUE(WaitFor([&] { return third_.Count(UM_REALDATA) == seen + 1; }));
  }

  void SetUp() override {
    CommgateTest::SetUp();
    // The marker registration is made before connecting, so it is already in place when the first
    // push comes.
    CommSetBrod(third_.hwnd(), kRealQuote, Registration({"K"}, {"MARKER"}));
    Connect();
  }

  RecordingWindow third_{kTestWindowClass};
};

TEST_F(CommgateRealTimeTest, QuotesReachOnlyRegisteredWindowsWithTheirData) {
  std::vector<std::string> keys;
  std::vector<std::string> prices;
  first_.handler = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == UM_REALDATA) {
      // For quotes the wParam points to text made of the kind followed by the code: 'K' and
      // "101W3000" give "K101W3000". The same text is the key for fetching the record.
      const std::string key = reinterpret_cast<const char*>(wParam);
      keys.push_back(key);
      RealDataRecord record;
      std::vector<std::string> unused;
      EXPECT_EQ(CommGetRealData(first_.hwnd(), {key}, &unused, &record), 1);
      // Sizes are checked first because markers and other pushes may have shorter blocks; the
      // price is the second field of the second block.
      if (record.blocks.size() >= 2 && record.blocks[1].size() >= 2) prices.push_back(record.blocks[1][1]);
    }
    return std::nullopt;
  };
  // Each letter of "KOLP" is a kind of its own, so a push of kind K matches and one of kind J does
  // not.
  CommSetBrod(first_.hwnd(), kRealQuote, Registration({"KOLP"}, {"101W3000"}));

  PushAndSettle(RealPushFrame{kRealQuote, 'K', "101W3000", {{"h"}, {"x", "250.10"}}});
  PushAndSettle(RealPushFrame{kRealQuote, 'J', "101W3000", {{"h"}, {"x", "1"}}});   // kind not registered
  PushAndSettle(RealPushFrame{kRealQuote, 'K', "105W3000", {{"h"}, {"x", "2"}}});   // code not registered
  EXPECT_EQ(keys, std::vector<std::string>{"K101W3000"});
  EXPECT_EQ(prices, std::vector<std::string>{"250.10"});
  EXPECT_EQ(second_.Count(UM_REALDATA), 0u);

  CommRemoveBrod(first_.hwnd());
  // Kind L and this code were both covered by the registration, so only its removal explains why
  // nothing arrives.
  PushAndSettle(RealPushFrame{kRealQuote, 'L', "101W3000", {{"h"}, {"x", "3"}}});
  EXPECT_EQ(keys.size(), 1u);
}

TEST_F(CommgateRealTimeTest, RemovingOneQuoteCodeKeepsTheOthers) {
  CommSetBrod(first_.hwnd(), kRealQuote, Registration({"KOLP"}, {"A0001"}));
  CommSetBrod(first_.hwnd(), kRealQuote, Registration({"KOLP"}, {"B0002"}));
  CommSetBrod(first_.hwnd(), kRealQuote, Registration({"KOLP"}, {"B0002"}));  // registered twice, counted once
  CommRemoveBrodPart(first_.hwnd(), kRealQuote, {"A0001"});
  PushAndSettle(RealPushFrame{kRealQuote, 'O', "A0001", {{}, {"", "1"}}});
  PushAndSettle(RealPushFrame{kRealQuote, 'O', "B0002", {{}, {"", "2"}}});
  // Of the two pushes only B0002 counts. It arrives once despite its double registration, and
  // A0001 was taken out by the partial removal.
  EXPECT_EQ(first_.Count(UM_REALDATA), 1u);
}

TEST_F(CommgateRealTimeTest, OrderNoticesReachTheWholeUserRegistrationUntilItIsRemoved) {
  std::vector<std::string> accounts;
  first_.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == UM_REALORDER) {
      // For order notices the wParam is the kind character itself, not a pointer to a key as with
      // quotes, and the record comes directly in lParam.
      EXPECT_EQ(wParam, static_cast<WPARAM>('0'));
      const auto* record = reinterpret_cast<const RealDataRecord*>(lParam);
      accounts.push_back(record->blocks.at(1).at(0));
    }
    return std::nullopt;
  };
  // With "ALL" the account does not filter: the key registered is "0", which matches the kind of
  // the push, while the push's own key is an account number.
  CommSetBrod(first_.hwnd(), kRealOrderNotice, Registration({"ALL"}, {"0"}));
  CommSetBrod(first_.hwnd(), kRealQuote, Registration({"KOLP"}, {"101W3000"}));

  PushAndSettle(RealPushFrame{kRealOrderNotice, '0', "1234567831", {{}, {"1234567831", "0012345"}}});
  EXPECT_EQ(accounts, std::vector<std::string>{"1234567831"});
  EXPECT_EQ(second_.Count(UM_REALORDER), 0u);

  // Removes the order notices only. The quote pushed afterwards must still be delivered, which
  // shows that the two registrations of one window are kept apart.
  CommRemoveContract(first_.hwnd(), kRealOrderNotice, {"ALL"}, {"0"});
  PushAndSettle(RealPushFrame{kRealOrderNotice, '0', "1234567831", {{}, {"1234567831"}}});
  PushAndSettle(RealPushFrame{kRealQuote, 'K', "101W3000", {{}, {"", "1"}}});
  EXPECT_EQ(accounts.size(), 1u);
  EXPECT_EQ(first_.Count(UM_REALDATA), 1u) << "quote registration must survive";
}

TEST_F(CommgateRealTimeTest, BalanceNoticesFollowTheirAccountKeysUntilClosed) {
  // The key is ten account digits and three NUL bytes. The length 13 has to be given, since a
  // string built from the literal alone would stop at the first NUL. Pushes name the account
  // without the padding and must still match.
  CommSetBrod(second_.hwnd(), kRealOrderNotice, Registration({"\""}, {std::string("1111111131\0\0\0", 13)}));
  PushAndSettle(RealPushFrame{kRealOrderNotice, '"', "1111111131", {{}, {"1111111131"}}});
  PushAndSettle(RealPushFrame{kRealOrderNotice, '"', "2222222231", {{}, {"2222222231"}}});
  PushAndSettle(RealPushFrame{kRealOrderNotice, '0', "1111111131", {{}, {"1111111131"}}});
  // Only the first push counts: the second is for another account and the third has kind '0'
  // instead of the quote character.
  ASSERT_EQ(second_.Count(UM_REALORDER), 1u);
  EXPECT_EQ(second_.UserMessages().back().message, UM_REALORDER);

  // The account comes first and the kind second here, the other way round from the registration
  // above, and the account is given without its NUL padding.
  CommRemoveContractClose(second_.hwnd(), kRealOrderNotice, {"1111111131"}, {"\""});
  PushAndSettle(RealPushFrame{kRealOrderNotice, '"', "1111111131", {{}, {"1111111131"}}});
  EXPECT_EQ(second_.Count(UM_REALORDER), 1u);
}

TEST_F(CommgateRealTimeTest, ADestroyedWindowGetsNothingAndGetRealDataAnswersUnknownKeys) {
  {
    // The window is destroyed at the end of this block with its registration still in place, so
    // the push that follows is for a window that no longer exists.
    RecordingWindow gone{kTestWindowClass};
    CommSetBrod(gone.hwnd(), kRealQuote, Registration({"K"}, {"C0003"}));
  }
  PushAndSettle(RealPushFrame{kRealQuote, 'K', "C0003", {{}, {"", "9"}}});
  RealDataRecord record;
  // Filled beforehand to show that a failed lookup empties the record and does not leave old
  // blocks that could pass for an answer.
  record.blocks = {{"stale"}};
  EXPECT_EQ(CommGetRealData(first_.hwnd(), {"KNOSUCH"}, nullptr, &record), 0);
  EXPECT_TRUE(record.blocks.empty());
  // The latest record is kept by key and can be read by a window that did not register for it,
  // even though no window received the push.
  EXPECT_EQ(CommGetRealData(first_.hwnd(), {"KC0003"}, nullptr, &record), 1);
  EXPECT_EQ(record.blocks.at(1).at(1), "9");
}

}  // namespace
}  // namespace terminal
