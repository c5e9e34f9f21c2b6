// The loopback peer against real blocking clients on 127.0.0.1, with its home
// on the test's thread (pumped by the test) and on a thread of its own.
#include "sim_common/loopback_peer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "winport/os/clock.h"
#include "winport/ui/message_loop.h"
#include "winport/net/socket.h"

namespace sim_common {
namespace {

// An upper bound, not a delay: the waits return as soon as their condition holds.
constexpr auto kPatience = std::chrono::seconds(10);

// Connects a blocking client; the peer accepts it on its home thread.
std::unique_ptr<winport::BlockingSocket> Client(std::uint16_t port) {
  // Connect succeeds once the system has completed the connection, before the peer accepts it.
  // That lets it block the home thread of kCaller, and it is why the tests wait for the peer
  // before they use a connection number.
  auto client = std::make_unique<winport::BlockingSocket>();
  EXPECT_TRUE(client->Connect("127.0.0.1", port)) << client->LastError();
  return client;
}

// Reads until the peer ends the connection; the error code when it failed.
std::string ReadToEnd(winport::BlockingSocket& client, int* error = nullptr) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const int n = client.Receive(buffer, sizeof buffer);
    // 0 is a graceful end and is stored as error 0; a negative result stores the socket's error
    // code.
    if (n <= 0) {
      if (error) *error = n == 0 ? 0 : client.LastError();
      return text;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string Text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// What the handlers saw, guarded for a home thread of the peer's own.
class LoopbackPeerTest : public ::testing::Test {
 protected:
  // Puts the real clock back so that a manual clock set by one test does not last into the next.
  void TearDown() override { winport::UseRealClock(); }

  // The handlers keep a pointer to the fixture. Each peer lives inside a test body and so ends
  // before the fixture does.
  PeerHandlers Recording() {
    return {.on_accept = [this](int) { Note([&] { handler_threads_.push_back(std::this_thread::get_id()); }); },
            .on_receive =
                [this](int connection, std::span<const std::uint8_t> bytes) {
                  Note([&] { received_[connection] += Text(bytes); });
                },
            .on_end = [this](int connection) { Note([&] { ended_.push_back(connection); }); }};
  }
  void Note(const std::function<void()>& change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  // Waits until `done` (run under the lock) holds: by pumping when the peer
  // lives on this thread, else woken by the handlers.
  bool Eventually(Home home, const std::function<bool()>& done) {
    if (home == Home::kCaller) {
      // The lock is taken for each check and not across the pumping, because the handlers that run
      // while pumping lock the same mutex in Note.
      return winport::PumpUntil([&] {
        std::lock_guard lock(mutex_);
        return done();
      }, 10000);
    }
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, done);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread::id> handler_threads_;
  std::map<int, std::string> received_;
  std::vector<int> ended_;
};

// What holds wherever the peer's home is.
class PeerTest : public LoopbackPeerTest, public ::testing::WithParamInterface<Home> {
 protected:
  bool Eventually(const std::function<bool()>& done) { return LoopbackPeerTest::Eventually(GetParam(), done); }
};

// Each TEST_P runs twice, once per home, with the home's name as the suffix.
INSTANTIATE_TEST_SUITE_P(Homes, PeerTest, ::testing::Values(Home::kCaller, Home::kOwnThread),
                         [](const auto& info) { return info.param == Home::kCaller ? "Caller" : "OwnThread"; });

TEST_P(PeerTest, ListensOnAFreePortAndWaitsForItsClients) {
  LoopbackPeer peer(Recording(), GetParam());
  EXPECT_FALSE(peer.ok()) << "nothing is listening yet";
  EXPECT_EQ(peer.port(), 0);
  ASSERT_TRUE(peer.Listen()) << peer.error();
  EXPECT_TRUE(peer.ok());
  EXPECT_NE(peer.port(), 0);
  EXPECT_EQ(peer.error(), "");

  auto first = Client(peer.port());
  auto second = Client(peer.port());
  auto third = Client(peer.port());
  ASSERT_TRUE(peer.WaitForClients(3, kPatience));
  EXPECT_EQ(peer.connections(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(peer.accepted(), 3u);
  // A time-out of zero tests the present state without waiting for a fourth client.
  EXPECT_FALSE(peer.WaitForClients(4, std::chrono::milliseconds(0)));

  second->Close();
  ASSERT_TRUE(peer.WaitUntil([](std::size_t open, std::size_t) { return open == 2; }, kPatience));
  // The numbers of the others do not shift when the second connection ends.
  EXPECT_EQ(peer.connections(), (std::vector<int>{1, 3}));
  EXPECT_EQ(peer.accepted(), 3u);
  // End updates the open list before it calls on_end, so with an own thread the wait above can
  // finish before ended_ is filled; this needs a wait of its own.
  ASSERT_TRUE(Eventually([&] { return ended_ == std::vector<int>{2}; })) << "the client's close is reported";
}

TEST_P(PeerTest, APortInUseIsReportedNotHiddenAsPortZero) {
  LoopbackPeer first(Recording(), GetParam());
  ASSERT_TRUE(first.Listen());
  LoopbackPeer second(Recording(), GetParam());
  EXPECT_FALSE(second.Listen(first.port()));
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.port(), 0);
  // ListenError joins address and port with a colon, so the message must name the port that was
  // asked for, not the 0 that port() returns.
  const std::string where = "127.0.0.1:" + std::to_string(first.port());
  EXPECT_NE(second.error().find(where), std::string::npos) << second.error();
  EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();

  // The second listens once it is given a free port; the first is untouched.
  ASSERT_TRUE(second.Listen());
  EXPECT_EQ(second.error(), "");
  auto client = Client(first.port());
  EXPECT_TRUE(first.WaitForClients(1, kPatience));
}

TEST_P(PeerTest, BytesArriveInOrderAndRepliesGoBack) {
  LoopbackPeer peer(Recording(), GetParam());
  ASSERT_TRUE(peer.Listen());
  auto client = Client(peer.port());
  ASSERT_TRUE(peer.WaitForClients(1, kPatience));
  ASSERT_TRUE(client->SendAll("hel", 3));
  ASSERT_TRUE(client->SendAll("lo", 2));
  // TCP keeps the order of the bytes but not the bounds of the two sends, so the test waits for
  // the joined text.
  ASSERT_TRUE(Eventually([&] { return received_[1] == "hello"; }));

  // Goes out as three writes, "re", "pl" and "y", which the client must read as one unbroken text.
  EXPECT_TRUE(peer.Send(1, std::string_view("reply"), 2));
  EXPECT_FALSE(peer.Send(2, std::string_view("nobody")));
  peer.Close(1);
  // Close takes the id off the open list before it returns, although the client has not closed its
  // end yet.
  EXPECT_TRUE(peer.connections().empty()) << "a closed connection is no longer open";
  EXPECT_FALSE(peer.Send(1, std::string_view("late")));
  // ReadToEnd blocks this thread, so messages waiting for a home on it are handled first.
  if (GetParam() == Home::kCaller) winport::PumpPending();
  EXPECT_EQ(ReadToEnd(*client), "reply");
}

TEST_P(PeerTest, AResetEndsTheConnectionAtOnce) {
  LoopbackPeer peer(Recording(), GetParam());
  ASSERT_TRUE(peer.Listen());
  auto client = Client(peer.port());
  ASSERT_TRUE(peer.WaitForClients(1, kPatience));
  // The reset happens inside this call, so the client can read at once without any pumping.
  peer.Close(1, true);
  int error = 0;
  EXPECT_EQ(ReadToEnd(*client, &error), "");
  // A graceful close would give 0 here; the error code shows that the connection was cut.
  EXPECT_EQ(error, winport::WSAECONNRESET);
  EXPECT_TRUE(peer.connections().empty());
}

TEST_P(PeerTest, AClientBeyondTheLimitWaitsForAFreePlace) {
  LoopbackPeer peer(Recording(), GetParam(), 1);
  ASSERT_TRUE(peer.Listen());
  auto first = Client(peer.port());
  ASSERT_TRUE(peer.WaitForAccepted(1, kPatience));
  auto second = Client(peer.port());  // the kernel completes it; the peer leaves it waiting
  ASSERT_TRUE(second->SendAll("2", 1));
  ASSERT_TRUE(first->SendAll("1", 1));
  ASSERT_TRUE(Eventually([&] { return received_[1] == "1"; }));
  // The second client is connected and has sent a byte, yet it is not counted because the single
  // place is taken.
  EXPECT_EQ(peer.accepted(), 1u);

  // When the peer reads this end it frees the place, and End goes on to accept the waiting client
  // as number 2.
  first->Close();
  ASSERT_TRUE(peer.WaitForAccepted(2, kPatience));
  EXPECT_EQ(peer.connections(), std::vector<int>{2});
  ASSERT_TRUE(Eventually([&] { return received_[2] == "2"; })) << "what it sent while waiting is read";
}

TEST_F(LoopbackPeerTest, CloseSendsWhatIsQueuedBeforeTheEnd) {
  // ReadToEnd blocks the test's thread while the peer must go on flushing; with kCaller the two
  // would wait for each other.
  LoopbackPeer peer(Recording(), Home::kOwnThread);
  ASSERT_TRUE(peer.Listen());
  auto client = Client(peer.port());
  ASSERT_TRUE(peer.WaitForClients(1, kPatience));
  // More than the sockets hold, so most of it waits in the queue.
  std::string big(8 << 20, '\0');
  // The bytes run 0, 138, 25 and so on, and repeat after 251. Since 251 divides no power of two, a
  // lost or swapped chunk of such a size changes the text.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);
  ASSERT_TRUE(peer.Send(1, big));
  // Returns while most of the text is still queued; Flush shuts the sending side after the last
  // piece.
  peer.Close(1);
  int error = -1;
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing 8 MB of text.
  EXPECT_TRUE(ReadToEnd(*client, &error) == big);
  EXPECT_EQ(error, 0) << "a graceful end, not a reset";
}

TEST_F(LoopbackPeerTest, PausedReadingLeavesTheBytesWithTheClient) {
  LoopbackPeer peer(Recording(), Home::kCaller);
  ASSERT_TRUE(peer.Listen());
  auto client = Client(peer.port());
  ASSERT_TRUE(peer.WaitForClients(1, kPatience));
  peer.PauseReading(true);
  ASSERT_TRUE(client->SendAll("held", 4));
  winport::PumpPending();
  winport::PumpPending();
  {
    std::lock_guard lock(mutex_);
    // Looking up the missing entry creates an empty string, so this holds when no handler has run.
    EXPECT_EQ(received_[1], "");
  }
  peer.PauseReading(false);
  ASSERT_TRUE(winport::PumpUntil([&] {
    std::lock_guard lock(mutex_);
    return received_[1] == "held";
  }, 10000));
}

TEST_F(LoopbackPeerTest, ATaskRunsWhenTheClockReachesIt) {
  // Set before the timers are made, so that they follow this clock, which moves when the test
  // advances it.
  winport::ManualClock& clock = winport::UseManualClock();
  LoopbackPeer peer(Recording(), Home::kCaller);
  std::vector<std::string> ran;
  peer.After(1000, [&] { ran.push_back("later"); });
  peer.After(0, [&] { ran.push_back("now"); });
  // A delay of 0 runs the task before After returns, so it overtakes the one asked for earlier.
  EXPECT_EQ(ran, std::vector<std::string>{"now"});
  // One millisecond short of the 1000, so the task must not run yet.
  clock.Advance(999);
  winport::PumpPending();
  EXPECT_EQ(ran.size(), 1u);
  clock.Advance(1);
  winport::PumpPending();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
  // Five more periods of the same length pass; a timer that was not killed would fire again.
  clock.Advance(5000);
  winport::PumpPending();
  EXPECT_EQ(ran.size(), 2u) << "once only";
}

TEST_F(LoopbackPeerTest, AnOwnThreadRunsTheHandlersAndEndsWithThePeer) {
  // Held by pointer so that the test can end the peer while the client is still connected.
  auto peer = std::make_unique<LoopbackPeer>(Recording(), Home::kOwnThread);
  ASSERT_TRUE(peer->Listen());
  const std::uint16_t port = peer->port();
  auto client = Client(port);
  ASSERT_TRUE(peer->WaitForClients(1, kPatience));
  // The peer announces a new connection before it calls on_accept, so WaitForClients alone does
  // not prove that the handler has run.
  ASSERT_TRUE(Eventually(Home::kOwnThread, [&] { return handler_threads_.size() == 1; }));
  EXPECT_NE(handler_threads_[0], std::this_thread::get_id());
  // Returns after the home thread has closed its sockets and been joined, so the checks below need
  // no wait.
  peer.reset();
  int error = -1;
  EXPECT_EQ(ReadToEnd(*client, &error), "");
  // The client sent nothing, so no unread data turns the close into a reset.
  EXPECT_EQ(error, 0) << "the client sees the end of the connection";
  winport::BlockingSocket late;
  EXPECT_FALSE(late.Connect("127.0.0.1", port)) << "nothing listens there any more";
  EXPECT_EQ(late.LastError(), winport::WSAECONNREFUSED);
}

}  // namespace
}  // namespace sim_common
