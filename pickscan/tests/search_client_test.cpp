// The search client over real loopback sockets, against the simulated
// gateway and search server.
#include "search_client.h"

#include <gtest/gtest.h>

#include "search_fixture.h"
#include "search_gateway_sim.h"
#include "search_server_sim.h"
#include "winport/net/socket.h"

namespace pickscan {
namespace {

using searchsim::Bytes;
using searchsim::LoginAnswer;
using searchsim::ResultRecord;
using testing::SearchWindow;
using winport::PumpUntil;

// Two records of market '1' and one of market '2', so that windows of different markets get
// visibly different copies of one result.
const ResultRecord kSamsung{"005930", '1', 71000};
const ResultRecord kHynix{"000660", '1', 120500};
const ResultRecord kKosdaq{"035720", '2', 52300};

// The body a market-'0' window gets: the frame without its header.
Bytes WholeBody(std::int32_t code, const std::vector<ResultRecord>& records) {
  const Bytes frame = searchsim::EncodeResult(code, records);
  // Only the 16 header bytes go; the trailer FF 0D 0A stays, because such a window gets it too.
  return Bytes(frame.begin() + 16, frame.end());
}

// The copy a market-'1' or '2' window gets: code, count, its records.
Bytes Filtered(std::int32_t code, const std::vector<ResultRecord>& records) {
  Bytes body = WholeBody(code, records);
  // Takes off the three trailer bytes, which a filtered copy does not carry. Nothing is filtered
  // here: the caller passes just the records that the window's market should keep.
  body.resize(body.size() - 3);
  return body;
}

// Gives each test its own gateway, search server and four windows. The server reads only while
// this thread pumps messages, so a test waits with PumpUntil for an effect before it checks it.
class SearchClientTest : public testing::SearchSandboxTest {
 protected:
  void SetUp() override {
    SearchSandboxTest::SetUp();
    gateway_port_ = gateway_.Start();
    server_port_ = server_.Start();
    ASSERT_NE(gateway_port_, 0);
    ASSERT_NE(server_port_, 0);
    gateway_.set_redirect("127.0.0.1", server_port_);
    // Must be written before the client is built, since the client reads its settings only once.
    // The port also tells it whether it is talking to a gateway or to a search server.
    SetSetting("Port", std::to_string(gateway_port_));
  }

  void TearDown() override {
    // The client goes before the base class cleans up. The windows and simulators are members, so
    // they are still alive at this point.
    TVLSearchClient::DestroyInstance();
    SearchSandboxTest::TearDown();
  }

  // Builds the client from the settings written so far.
  TVLSearchClient& Client() {
    // Built on the first command, so SetSetting has to come before it. A test that changes
    // settings later must destroy the instance first, as the redirect test does for each case.
    if (TVLSearchClient::FSearchClient == nullptr) TVLSearchClient::CreateInstance();
    return *TVLSearchClient::FSearchClient;
  }

  std::int32_t Control(std::int32_t command, std::int32_t length = 0, std::intptr_t data = 0) {
    return Client().Perform(command, length, data);
  }
  std::int32_t Control(std::int32_t command, std::string_view text) {
    // Passes address and length without a terminator. An empty text still has a non-null address,
    // which makes it a different case from a length with a null pointer.
    return Control(command, static_cast<std::int32_t>(text.size()), reinterpret_cast<std::intptr_t>(text.data()));
  }
  std::int32_t Subscribe(std::int32_t command, const SearchWindow& window, std::int32_t code, char market) {
    // The record lives only until this function returns, so the client must take what it needs
    // from it during the call.
    const auto record = testing::RegistrationRecord(window.hwnd(), code, market);
    return Control(command, 9, reinterpret_cast<std::intptr_t>(record.data()));
  }

  void ListWindows(std::initializer_list<SearchWindow*> windows) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    for (SearchWindow* window : windows) ASSERT_EQ(Control(SC_REG_HANDLE, 0, window->hwnd()), kResultOk);
  }

  // Logs in through the gateway and waits until the search server is reached.
  void Connect() {
    Control(SC_REG_HANDLE, 0, status_.hwnd());  // listed now, if it was not before
    ASSERT_EQ(Control(SC_USERNAME, "trader"), kResultOk);
    ASSERT_EQ(Control(SC_PASSWORD, "s3cret"), kResultOk);
    // Counted beforehand, so that the message of an earlier connection does not end the wait at
    // once.
    const std::size_t before = status_.Count(UM_SEARCH_CONNECTED);
    ASSERT_EQ(Control(SC_CONNECT), kResultOk);
    ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_CONNECTED) > before; }));
  }

  // Waits until the server has taken `count` condition packets in all.
  void AwaitConditions(std::size_t count) {
    // Counts every condition packet since the server started, registrations and unregistrations
    // alike. The wait also ends on more than `count`, so a test that needs the exact number has to
    // compare it itself.
    ASSERT_TRUE(PumpUntil([&] { return server_.conditions().size() >= count; }));
  }

  searchsim::SearchGatewaySim gateway_;
  searchsim::SearchServerSim server_;
  std::uint16_t gateway_port_ = 0;
  std::uint16_t server_port_ = 0;
  SearchWindow status_, first_, second_, third_;
};

TEST_F(SearchClientTest, LogsInAtTheGatewayAndGreetsTheServerItNames) {
  // Both windows are listed before the connection starts, because the test compares the complete
  // message sequence of each.
  ListWindows({&status_, &first_});
  Connect();
  ASSERT_EQ(gateway_.logins().size(), 1u);
  EXPECT_EQ(gateway_.logins()[0].user, "0003trader");
  EXPECT_EQ(gateway_.logins()[0].password, "s3cret");
  EXPECT_EQ(gateway_.logins()[0].client_number, 3);
  ASSERT_TRUE(PumpUntil([&] { return server_.hellos().size() == 1; }));
  EXPECT_EQ(server_.hellos()[0], "0003trader");
  EXPECT_EQ(Control(SC_CONNECTED), 1);
  // The result is not checked here: if the write message never came, the comparisons of the
  // sequences below would fail.
  PumpUntil([&] { return first_.Count(UM_SEARCH_WRITE) == 1; });
  // The gateway stage reports nothing; the search-server stage reports each step.
  const std::vector<winport::UINT> expected = {UM_SEARCH_LOOKUP, UM_SEARCH_CONNECTING, UM_SEARCH_CONNECTED,
                                               UM_SEARCH_WRITE};
  EXPECT_EQ(status_.Messages(), expected);
  EXPECT_EQ(first_.Messages(), expected);
}

TEST_F(SearchClientTest, RefusedUserNameAndPasswordKeepTheStoredOnes) {
  ListWindows({&status_});
  // 27 characters is the longest name accepted here, and 28 is one too many. Storing good values
  // first lets the login show that the refused ones did not replace them.
  ASSERT_EQ(Control(SC_USERNAME, std::string(27, 'k')), kResultOk);
  ASSERT_EQ(Control(SC_PASSWORD, "pw"), kResultOk);
  EXPECT_EQ(Control(SC_USERNAME, std::string(28, 'x')), kResultBadUsername);
  EXPECT_EQ(Control(SC_PASSWORD, std::string(28, 'x')), kResultBadPassword);
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return gateway_.logins().size() == 1; }));
  // The prefix does not count towards the limit: 4 + 27 = 31 characters reach the gateway.
  EXPECT_EQ(gateway_.logins()[0].user, "0003" + std::string(27, 'k'));
  EXPECT_EQ(gateway_.logins()[0].password, "pw");
}

TEST_F(SearchClientTest, BytesBehindARedirectInTheSameReadAreNotRead) {
  ListWindows({&status_});
  // Code 100 must already be followed; otherwise the result behind the redirect would have no
  // receiver, and its absence would prove nothing.
  Subscribe(SC_REGIST, first_, 100, '0');
  Bytes answer = searchsim::EncodeRedirect("127.0.0.1", server_port_);
  const Bytes result = searchsim::EncodeResult(100, {kSamsung});
  answer.insert(answer.end(), result.begin(), result.end());
  gateway_.set_redirect_bytes(answer);
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_CONNECTED) == 1; }));
  AwaitConditions(1);
  // A different record from the one behind the redirect. Receiving it alone shows both that the
  // leftover bytes were discarded and that they did not spoil the new connection's stream.
  server_.PushResult(100, {kHynix});
  ASSERT_TRUE(PumpUntil([&] { return !first_.Results().empty(); }));
  EXPECT_EQ(first_.Results(), std::vector<Bytes>{WholeBody(100, {kHynix})});
}

TEST_F(SearchClientTest, ConnectWhileActiveChangesNothing) {
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  // Tried twice: here while the login is still under way, and again once the search server has
  // been greeted. The single accepted gateway connection shows that neither call opened another.
  EXPECT_EQ(Control(SC_CONNECT), kResultAlready);
  ASSERT_TRUE(PumpUntil([&] { return server_.hellos().size() == 1; }));
  EXPECT_EQ(Control(SC_CONNECT), kResultAlready);
  EXPECT_EQ(gateway_.accepted(), 1);
}

TEST_F(SearchClientTest, ResultsReachOnlyTheWindowsOfTheirConditionAndMarket) {
  ListWindows({&status_});
  // One registration before the connection (sent by the refresh), the rest after.
  ASSERT_EQ(Subscribe(SC_REGIST, first_, 100, '1'), kResultOk);
  Connect();
  ASSERT_EQ(Subscribe(SC_REGIST, second_, 200, '2'), kResultOk);
  ASSERT_EQ(Subscribe(SC_REGIST, third_, 100, '0'), kResultOk);
  // Three packets but only two codes: code 100 is sent by the refresh for first_ and again when
  // third_ registers.
  AwaitConditions(3);
  EXPECT_EQ(server_.registered(), (std::set<std::int32_t>{100, 200}));

  ASSERT_EQ(server_.PushResult(100, {kSamsung, kKosdaq, kHynix}), 1);
  ASSERT_EQ(server_.PushResult(200, {kSamsung}), 1);
  // The result for code 200 was pushed last on the same connection, so once it has arrived the two
  // copies for code 100 have been delivered as well.
  ASSERT_TRUE(PumpUntil([&] { return second_.Results().size() == 1; }));

  EXPECT_EQ(first_.Results(), std::vector<Bytes>{Filtered(100, {kSamsung, kHynix})});
  EXPECT_EQ(third_.Results(), std::vector<Bytes>{WholeBody(100, {kSamsung, kKosdaq, kHynix})});
  EXPECT_EQ(second_.Results(), std::vector<Bytes>{Filtered(200, {})}) << "a market without records still hears";
  EXPECT_TRUE(status_.Results().empty()) << "listed windows get only the results they follow";
  // Four bytes each for code and count, three for the trailer and 14 for each record: 11 + 42 =
  // 53.
  EXPECT_EQ(third_.Last(UM_SEARCH_RESULT)->wParam, 11u + 14u * 3) << "the whole body keeps its trailer";
}

TEST_F(SearchClientTest, UnregisterTellsTheServerOnlyWhenNoWindowFollowsTheCodeAnyMore) {
  Connect();
  // The same window registers the same code twice, which counts as two references, so it has to
  // unregister twice as well.
  Subscribe(SC_REGIST, first_, 100, '1');
  Subscribe(SC_REGIST, first_, 100, '1');
  Subscribe(SC_REGIST, second_, 300, '1');
  Subscribe(SC_REGIST, third_, 300, '0');
  Subscribe(SC_REGIST, second_, 0, '2');
  // Every registration sends a packet, even the repeated one, so five are due before the steps
  // begin.
  AwaitConditions(5);

  struct Step {
    const char* name;
    const SearchWindow& window;
    std::int32_t code;
    char market;
    bool packet;
  };
  // The steps build on each other and their order matters. Code 300, for example, has two
  // followers: the first to leave sends nothing, and only the second one's leaving is told to the
  // server.
  const Step steps[] = {
      {"code 0 while other codes are followed", second_, 0, '2', true},
      {"first of two references", first_, 100, '1', false},
      {"last reference", first_, 100, '1', true},
      {"a market-'0' window still follows", second_, 300, '1', false},
      {"the last window goes", third_, 300, '0', true},
  };
  std::size_t expected = server_.conditions().size();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(Subscribe(SC_UNREGIST, step.window, step.code, step.market), kResultOk);
    // A registration of another code marks where this step's packets end.
    Subscribe(SC_REGIST, status_, 999, '1');
    // The marker alone adds one packet; a step that tells the server adds its own before it.
    expected += step.packet ? 2 : 1;
    AwaitConditions(expected);
    ASSERT_EQ(server_.conditions().size(), expected);
    if (step.packet) {
      // The marker is the last packet, so the step's own is the one before it. Kind 2 is an
      // unregistration.
      const auto& packet = server_.conditions()[expected - 2];
      EXPECT_EQ(packet.code, step.code);
      EXPECT_EQ(packet.kind, 2);
    }
  }
}

TEST_F(SearchClientTest, ResultWrittenOneByteAtATimeArrivesWhole) {
  Connect();
  Subscribe(SC_REGIST, first_, 100, '0');
  AwaitConditions(1);
  // Writes single bytes and pumps in between, so that the client reads header, records and trailer
  // in pieces and has to keep a partial frame from one read to the next.
  server_.PushResult(100, {kSamsung, kKosdaq}, 1, [] { winport::PumpPending(); });
  ASSERT_TRUE(PumpUntil([&] { return first_.Results().size() == 1; }));
  EXPECT_EQ(first_.Results()[0], WholeBody(100, {kSamsung, kKosdaq}));
}

TEST_F(SearchClientTest, ResultWhoseDataHoldsTheTrailerBytesIsDroppedAndTheStreamRecovers) {
  Connect();
  Subscribe(SC_REGIST, first_, 100, '0');
  AwaitConditions(1);
  // The trailer is the protocol's delimiter: the frame is cut at the price
  // bytes FF 0D 0A, both pieces fail their length check, the next frame reads.
  const ResultRecord awkward{"000020", '1', 0x000A0DFF};
  server_.PushResult(100, {awkward, kSamsung});
  server_.PushResult(100, {kHynix});
  ASSERT_TRUE(PumpUntil([&] { return first_.Results().size() == 1; }));
  EXPECT_EQ(first_.Results()[0], WholeBody(100, {kHynix}));
}

TEST_F(SearchClientTest, FramesThatCannotBeReadAreDroppedAndTheNextIsRead) {
  Connect();
  Subscribe(SC_REGIST, first_, 100, '0');
  AwaitConditions(1);
  // Every case ends in a trailer, so the reader finds the next frame's start. Some fail on length,
  // while others are whole frames whose type or content the client cannot use, such as a count of
  // 2 with one record.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"count above the records", searchsim::EncodeResult(100, {kSamsung}, 2)},
      {"negative count", searchsim::EncodeResult(100, {}, -1)},
      {"shorter than a result's fixed part", searchsim::EncodeFrame(searchsim::packet_type::kResult, {0x64, 0, 0})},
      {"header naming another length", searchsim::EncodeFrame(searchsim::packet_type::kResult, Bytes(8, 0), 99)},
      {"a greeting from the server", searchsim::EncodeFrame(searchsim::packet_type::kHello, Bytes(77, 0))},
      {"an unknown type", searchsim::EncodeFrame(4242, Bytes(3, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one connection, so results add up. If a bad frame were delivered, either the
    // count or the last body below would differ.
    const std::size_t before = first_.Results().size();
    server_.PushBytes(c.bytes);
    server_.PushResult(100, {kHynix});
    ASSERT_TRUE(PumpUntil([&] { return first_.Results().size() > before; }));
    EXPECT_EQ(first_.Results().size(), before + 1);
    EXPECT_EQ(first_.Results().back(), WholeBody(100, {kHynix}));
  }
}

TEST_F(SearchClientTest, GatewayThatClosesOnLoginLeavesTheClientIdleAndAbleToConnect) {
  ListWindows({&status_});
  gateway_.set_answer(LoginAnswer::kClose);
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return gateway_.logins().size() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return Control(SC_CONNECTED) == 0; }));
  // Gives any late message the chance to arrive before the test claims that there was none.
  winport::PumpPending();
  EXPECT_TRUE(status_.received.empty()) << "no message is made up for a closed gateway";
  EXPECT_EQ(gateway_.accepted(), 1) << "nobody reconnects on their own";

  // The same client connects again, which shows that the closed gateway left no half-open state
  // behind.
  gateway_.set_answer(LoginAnswer::kRedirect);
  Connect();
  EXPECT_EQ(gateway_.accepted(), 2);
}

TEST_F(SearchClientTest, ServerClosingMidFrameDisconnectsAndAReconnectStartsClean) {
  ListWindows({&status_});
  Connect();
  Subscribe(SC_REGIST, first_, 100, '0');
  AwaitConditions(1);

  // Only 20 of the frame's 41 bytes go out: the header and the code, but not the count. The last
  // argument asks for an orderly close rather than a reset.
  server_.DropMidFrame(searchsim::EncodeResult(100, {kSamsung}), 20, false);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_DISCONNECTED) == 1; }));
  winport::PumpPending();
  EXPECT_EQ(gateway_.accepted(), 1) << "a disconnect leaves the next step to the caller";
  EXPECT_EQ(Control(SC_CONNECTED), 0);

  // The half frame must not spoil the gateway's redirect.
  ASSERT_EQ(Control(SC_RECONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_CONNECTED) == 2; }));
  ASSERT_TRUE(PumpUntil([&] { return server_.registered().contains(100); })) << "the refresh registers again";
  server_.PushResult(100, {kHynix});
  ASSERT_TRUE(PumpUntil([&] { return first_.Results().size() == 1; }));
  EXPECT_EQ(first_.Results()[0], WholeBody(100, {kHynix}));
}

TEST_F(SearchClientTest, ServerResetIsAnErrorFollowedByAReconnectThroughTheGateway) {
  ListWindows({&status_});
  Connect();
  Subscribe(SC_REGIST, first_, 100, '1');
  AwaitConditions(1);

  // No bytes are sent and the connection is reset. Unlike the orderly close in the test above,
  // this makes the client reconnect without any command from the test.
  server_.DropMidFrame({}, 0, true);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_ERROR) == 1; }));
  EXPECT_EQ(status_.Last(UM_SEARCH_ERROR)->wParam, 4u) << "a disconnect error";
  EXPECT_EQ(status_.Last(UM_SEARCH_ERROR)->lParam, winport::WSAECONNRESET);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_CONNECTED) == 2; }));
  EXPECT_EQ(gateway_.accepted(), 2);
  ASSERT_TRUE(PumpUntil([&] { return server_.registered().contains(100); }));
}

TEST_F(SearchClientTest, DisconnectClosesOnlyForTheLastWindowAndAllowsANewConnection) {
  ListWindows({&status_, &first_});
  Connect();
  // third_ was never listed, so its disconnect succeeds but changes nothing. The connection closes
  // only when the list becomes empty, with status_ as the last to leave.
  EXPECT_EQ(Control(SC_DISCONNECT, 0, third_.hwnd()), kResultOk);
  EXPECT_EQ(Control(SC_CONNECTED), 1) << "two listed windows remain";
  EXPECT_EQ(Control(SC_DISCONNECT, 0, first_.hwnd()), kResultOk);
  EXPECT_EQ(Control(SC_CONNECTED), 1) << "another window remains";
  EXPECT_EQ(Control(SC_DISCONNECT, 0, status_.hwnd()), kResultOk);
  EXPECT_EQ(Control(SC_CONNECTED), 0);
  EXPECT_EQ(Control(SC_UNREG_HANDLE, 0, status_.hwnd()), kResultNotListed) << "the window left the list";

  // The caller's next connect keeps the search server's port.
  ListWindows({&status_});
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_CONNECTED) == 2; }));
  EXPECT_EQ(server_.accepted(), 2);
  // Still one: the second connection went straight to the search server, without a new login at
  // the gateway.
  EXPECT_EQ(gateway_.accepted(), 1);
}

TEST_F(SearchClientTest, AWindowMayUnsubscribeWhileAResultIsDelivered) {
  Connect();
  Subscribe(SC_REGIST, first_, 100, '1');
  Subscribe(SC_REGIST, second_, 100, '1');
  Subscribe(SC_REGIST, third_, 100, '2');
  AwaitConditions(3);
  // The handler runs in the middle of the delivery and calls back into the client. The delivery
  // must therefore not depend on the live list of subscribers: second_ and third_ still get the
  // copies that were due when it began.
  first_.on_message = [&](winport::UINT message, winport::WPARAM, winport::LPARAM) {
    if (message != UM_SEARCH_RESULT) return;
    // Every subscriber of the code leaves while the first of them is served.
    for (SearchWindow* window : {&first_, &second_, &third_}) {
      Subscribe(SC_UNREGIST, *window, 100, window == &third_ ? '2' : '1');
    }
  };
  server_.PushResult(100, {kSamsung, kKosdaq});
  ASSERT_TRUE(PumpUntil([&] { return third_.Results().size() == 1; }));
  EXPECT_EQ(second_.Results(), std::vector<Bytes>{Filtered(100, {kSamsung})});
  EXPECT_EQ(third_.Results(), std::vector<Bytes>{Filtered(100, {kKosdaq})});
}

TEST_F(SearchClientTest, WindowsThatLeaveOrVanishDuringARoundAreSkippedSafely) {
  // Held by pointer so that it can be destroyed while still listed; the handle is saved first for
  // the removal at the end.
  auto vanishing = std::make_unique<SearchWindow>();
  ListWindows({&first_, vanishing.get(), &second_});
  first_.on_message = [&](winport::UINT message, winport::WPARAM, winport::LPARAM) {
    if (message == UM_SEARCH_UNKNOWN) Control(SC_UNREG_HANDLE, 0, second_.hwnd());
  };
  const winport::HWND gone = vanishing->hwnd();
  vanishing.reset();
  // An unknown command is announced to every listed window. first_ removes second_ while handling
  // it, and the window between them no longer exists, yet the round must reach its end.
  EXPECT_EQ(Control(12345), kResultOk);
  EXPECT_EQ(first_.Count(UM_SEARCH_UNKNOWN), 1u);
  EXPECT_EQ(second_.Count(UM_SEARCH_UNKNOWN), 1u) << "the round was fixed before it began";
  EXPECT_EQ(Control(SC_UNREG_HANDLE, 0, gone), kResultOk) << "a dead window stays listed until removed";
}

TEST_F(SearchClientTest, RedirectsNamingNoUsableServerAreGatewayFailures) {
  // One gateway answers its first login with a redirect the client cannot
  // use and the next with the search server; the other host has no gateway
  // (127.0.0.3).  The failure keeps the retries that the login refilled, so
  // the other host's failure does not end the attempt.
  const struct {
    const char* name;
    std::string host;
    std::int32_t port;
    const char* host1;
    const char* host2;
  } cases[] = {
      {"empty host, from host 1", "", 15001, "127.0.0.1", "127.0.0.3"},
      {"port zero, from host 1", "127.0.0.1", 0, "127.0.0.1", "127.0.0.3"},
      {"negative port, from host 2", "127.0.0.1", -5, "127.0.0.3", "127.0.0.1"},
      {"port above 65535, from host 2", "127.0.0.1", 70000, "127.0.0.3", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new client is needed to read the changed hosts. It starts with an empty window list, so
    // status_ is listed again for each case.
    TVLSearchClient::DestroyInstance();
    SetSetting("Host1", c.host1);
    SetSetting("Host2", c.host2);
    ListWindows({&status_});
    const std::size_t logins = gateway_.logins().size();
    const std::size_t connected = status_.Count(UM_SEARCH_CONNECTED);
    gateway_.set_redirect(c.host, c.port);
    ASSERT_EQ(Control(SC_CONNECT), kResultOk);
    ASSERT_TRUE(PumpUntil([&] { return gateway_.logins().size() == logins + 1; }));
    // Swapped once the first login is in, so that only the second login is sent to the real
    // server.
    gateway_.set_redirect("127.0.0.1", server_port_);
    // Giving up also ends the wait, so a failure shows in the check below rather than as a
    // timeout. The connected count is compared with its earlier value because status_ lives
    // through all the cases.
    ASSERT_TRUE(PumpUntil([&] {
      return status_.Count(UM_SEARCH_CONNECTED) > connected || status_.Count(UM_SEARCH_GIVEUP) > 0;
    }));
    EXPECT_EQ(status_.Count(UM_SEARCH_GIVEUP), 0u);
    EXPECT_EQ(gateway_.logins().size(), logins + 2);
  }
}

// Two gateways on the same port of two loopback addresses, as gateway hosts 1
// and 2, both naming no usable server.
class GatewayAlternationTest : public SearchClientTest {
 protected:
  void SetUp() override {
    SearchClientTest::SetUp();
    // There is only one port setting for both hosts, so the second gateway has to listen on the
    // port the first one was given. This is why the base class is set up first.
    ASSERT_EQ(second_gateway_.Start("127.0.0.2", gateway_port_), gateway_port_);
    SetSetting("Host1", "127.0.0.1");
    SetSetting("Host2", "127.0.0.2");
    // Replaces the usable redirect set by the base class; a test that wants to get through sets
    // its own.
    gateway_.set_redirect("", 0);
    second_gateway_.set_redirect("", 0);
  }

  searchsim::SearchGatewaySim second_gateway_;
};

TEST_F(GatewayAlternationTest, HostsAlternateWhileTheyAnswerAndTheClientGivesUpOnceTheyAreGone) {
  ListWindows({&status_});
  // Forced: host 2 first.  Every login refills the retries, so the client
  // goes on past the two retries it started with.
  ASSERT_EQ(Control(SC_RECONNECT), kResultOk);
  // Seven logins starting at host 2 run 2, 1, 2, 1, 2, 1, 2, which makes four for host 2 and three
  // for host 1.
  ASSERT_TRUE(PumpUntil([&] { return gateway_.logins().size() + second_gateway_.logins().size() == 7; }));
  EXPECT_EQ(second_gateway_.logins().size(), 4u);
  EXPECT_EQ(gateway_.logins().size(), 3u);
  EXPECT_EQ(status_.Count(UM_SEARCH_GIVEUP), 0u);

  // Host 2 named no server, and nobody listens any more: the refilled
  // retries run out against refused connections.
  gateway_.StopListening();
  second_gateway_.StopListening();
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_GIVEUP) == 1; }));
  // Reason 3 stands for a failed connect here, where the reset test gets 4 for a disconnect;
  // lParam carries the socket error.
  EXPECT_EQ(status_.Last(UM_SEARCH_GIVEUP)->wParam, 3u);
  EXPECT_EQ(status_.Last(UM_SEARCH_GIVEUP)->lParam, winport::WSAECONNREFUSED);
  // Still seven, because the attempts after the gateways stopped were refused before any login.
  EXPECT_EQ(gateway_.logins().size() + second_gateway_.logins().size(), 7u);
}

TEST_F(GatewayAlternationTest, RefusedHostsAreReportedWithTheConnectError) {
  gateway_.StopListening();
  second_gateway_.StopListening();
  ListWindows({&status_});
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_GIVEUP) == 1; }));
  EXPECT_EQ(status_.Last(UM_SEARCH_GIVEUP)->wParam, 3u);
  EXPECT_EQ(status_.Last(UM_SEARCH_GIVEUP)->lParam, winport::WSAECONNREFUSED);
  // If the failed attempt still counted as active, this would return kResultAlready.
  EXPECT_EQ(Control(SC_CONNECT), kResultOk) << "giving up leaves the client idle";
}

TEST_F(GatewayAlternationTest, AnUnreachableFirstHostFallsBackToTheSecond) {
  gateway_.StopListening();
  // Only host 2 can lead to the server, so a connection proves that the client moved on from the
  // refused host 1 by itself.
  second_gateway_.set_redirect("127.0.0.1", server_port_);
  ListWindows({&status_});
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_CONNECTED) == 1; }));
  EXPECT_EQ(second_gateway_.logins().size(), 1u);
}

// Only "Debug" beside the host program picks host 1's debug variant
// (search_settings_test.cpp); a setting of that name does not.
TEST_F(GatewayAlternationTest, ASettingDoesNotPickTheDebugVariantOfHostOne) {
  SetSetting("Host1", "127.0.0.1");
  // No gateway listens at this address. If the setting did select the debug variant, the client
  // would fall back to host 2, and the check for no logins there would catch it.
  SetSetting("Host1Debug", "127.0.0.3");
  SetSetting("Debug", "1");
  gateway_.set_redirect("127.0.0.1", server_port_);
  ListWindows({&status_});
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return status_.Count(UM_SEARCH_CONNECTED) == 1; }));
  EXPECT_EQ(gateway_.logins().size(), 1u);
  EXPECT_TRUE(second_gateway_.logins().empty());
}

TEST_F(SearchClientTest, ShortRedirectIsDroppedAndTheClientWaitsAtTheGateway) {
  ListWindows({&status_});
  // The frame is whole and its header names the right length, so it is the redirect's body that is
  // too short. Unlike a redirect naming no usable server, it is ignored and does not make the
  // client try another host.
  gateway_.set_redirect_bytes(searchsim::EncodeFrame(searchsim::packet_type::kRedirect, Bytes(1200, 0)));
  ASSERT_EQ(Control(SC_CONNECT), kResultOk);
  ASSERT_TRUE(PumpUntil([&] { return gateway_.logins().size() == 1; }));
  // A message of our own marks the point by which the redirect was read.
  gateway_.set_redirect("127.0.0.1", server_port_);
  Control(SC_SEND_PACKET, "");
  winport::PumpPending();
  // Being connected to the gateway counts as connected, although no window has been told of it.
  EXPECT_EQ(Control(SC_CONNECTED), 1);
  EXPECT_TRUE(status_.received.empty());
  EXPECT_EQ(server_.accepted(), 0);
}

TEST_F(SearchClientTest, SendPacketHandsBytesOverUnchanged) {
  EXPECT_EQ(Control(SC_SEND_PACKET, 4, 0), kResultFailed) << "no bytes behind the length";
  EXPECT_EQ(Control(SC_SEND_PACKET, "x"), kResultFailed) << "not connected";
  Connect();
  // Built by hand: the second group of four bytes is the code, 7, which the server must read back
  // unchanged.
  const Bytes condition = searchsim::EncodeFrame(searchsim::packet_type::kCondition, {1, 0, 0, 0, 7, 0, 0, 0, 1});
  EXPECT_EQ(Control(SC_SEND_PACKET, static_cast<std::int32_t>(condition.size()),
                    reinterpret_cast<std::intptr_t>(condition.data())),
            static_cast<std::int32_t>(condition.size()));
  AwaitConditions(1);
  EXPECT_EQ(server_.conditions()[0].code, 7);
}

TEST_F(SearchClientTest, PacketsLargerThanTheSocketTakesAtOnceArriveWholeAndInOrder) {
  Connect();
  // Sixteen megabytes, four times what a socket holds by default on Linux,
  // handed over while the server reads nothing: it reads only when this
  // thread pumps, after the call.  Frames of a type the server ignores, then
  // a condition that marks the end.
  const Bytes filler = searchsim::EncodeFrame(4242, Bytes(8000, 0x5A));
  // Each filler frame is 8000 + 19 = 8019 bytes, so the loop stops after 2093 of them, just past
  // sixteen megabytes and on a frame boundary.
  Bytes packet;
  while (packet.size() < (16u << 20)) packet.insert(packet.end(), filler.begin(), filler.end());
  const Bytes marker = searchsim::EncodeFrame(searchsim::packet_type::kCondition, {1, 0, 0, 0, 7, 0, 0, 0, 1});
  packet.insert(packet.end(), marker.begin(), marker.end());
  // The call reports the full size although the socket cannot take it all yet, so the client must
  // keep the rest and send it later. A later packet that overtook it would land inside a filler
  // frame.
  ASSERT_EQ(Control(SC_SEND_PACKET, static_cast<std::int32_t>(packet.size()),
                    reinterpret_cast<std::intptr_t>(packet.data())),
            static_cast<std::int32_t>(packet.size()));
  // The client's own packet goes out behind the rest.
  ASSERT_EQ(Subscribe(SC_REGIST, first_, 100, '1'), kResultOk);

  AwaitConditions(2);
  EXPECT_EQ(server_.conditions()[0].code, 7);
  EXPECT_EQ(server_.conditions()[1].code, 100);
  EXPECT_EQ(server_.connections().size(), 1u) << "the server found every frame whole";
}

}  // namespace
}  // namespace pickscan
