// Asynchronous sockets over real loopback connections.
#include "winport/socket.h"

#include <gtest/gtest.h>

#include <thread>

#include "winport/testing/recording_window.h"
#include "winport/message_loop.h"

namespace winport {
namespace {

using testing::RecordingWindow;

// Checks that socket events reach a window as messages, with the event and its error packed into
// lParam. The fixture sets up a listener, ConnectBoth adds a client and accepts it, and the tests
// send, receive or close and then pump this thread's loop until the expected notice is in the
// window's record. The helpers below read that record.
constexpr UINT kSocketMessage = WM_USER + 100;
constexpr DWORD kGenerous = 10000;  // real milliseconds; only a broken build waits this long

// Keeps the order of arrival, which one test compares as a whole sequence.
std::vector<WORD> Events(const RecordingWindow& w) {
  std::vector<WORD> events;
  for (const auto& r : w.UserMessages()) {
    if (r.message == kSocketMessage) events.push_back(WSAGETSELECTEVENT(r.lParam));
  }
  return events;
}

// Uses the same filter as Events, so both lists match index by index.
std::vector<WORD> Errors(const RecordingWindow& w) {
  std::vector<WORD> errors;
  for (const auto& r : w.UserMessages()) {
    if (r.message == kSocketMessage) errors.push_back(WSAGETSELECTERROR(r.lParam));
  }
  return errors;
}

std::ptrdiff_t Count(const RecordingWindow& w, WORD event) {
  const auto events = Events(w);
  return std::count(events.begin(), events.end(), event);
}

bool Has(const RecordingWindow& w, WORD event) { return Count(w, event) > 0; }

// A listening socket, a client connected to it and the server's end of that
// connection, each reporting to its own window on this thread.
class SocketPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_window_.CreateTopLevel());
    ASSERT_TRUE(client_window_.CreateTopLevel());
    ASSERT_TRUE(listener_.Create());
    // Notices are selected before Listen so that no connection can come in unannounced. Read,
    // write and close are in the mask because the accepted socket never makes an AsyncSelect call
    // of its own, yet its notices are expected at this window.
    ASSERT_TRUE(listener_.AsyncSelect(server_window_.hwnd(), kSocketMessage, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(listener_.Listen());
    // No port was asked for, so the one in use has to be read back.
    port_ = listener_.LocalPort();
    ASSERT_NE(port_, 0);
  }

  // A failed ASSERT in here leaves only this helper, not the test that called it.
  void ConnectBoth() {
    ASSERT_TRUE(client_.Create());
    ASSERT_TRUE(client_.AsyncSelect(client_window_.hwnd(), kSocketMessage, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(client_.Connect("127.0.0.1", port_));
    // One wait covers both notices, so it does not matter which side hears first. Accept comes
    // after it, when a connection is known to be waiting.
    ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_ACCEPT) && Has(client_window_, FD_CONNECT); }, kGenerous));
    ASSERT_TRUE(listener_.Accept(served_));
  }

  RecordingWindow server_window_, client_window_;
  AsyncSocket listener_, client_, served_;
  std::uint16_t port_ = 0;
};

TEST_F(SocketPairTest, ConnectReadAndCloseArriveInOrder) {
  ConnectBoth();
  ASSERT_EQ(served_.Send("hello", 5), 5);
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_READ); }, kGenerous));
  // The five bytes are sent without a terminator; the zeroed buffer supplies it for the string
  // comparison.
  char buffer[16] = {};
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "hello");

  served_.Close();
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CLOSE); }, kGenerous));
  EXPECT_EQ(Events(client_window_), (std::vector<WORD>{FD_CONNECT, FD_WRITE, FD_READ, FD_CLOSE}));
  // Zero bytes means that the peer has closed and everything it sent was read.
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer), 0);
}

TEST_F(SocketPairTest, ReadIsNotRepeatedUntilReceiveIsCalled) {
  ConnectBoth();
  served_.Send("abcdef", 6);
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_READ); }, kGenerous));
  served_.Send("gh", 2);
  // Gives a second notice the chance to show up; the count stays at 1 because Receive has not been
  // called since the first.
  PumpPending();
  EXPECT_EQ(Count(client_window_, FD_READ), 1);

  char buffer[3];
  // Three of the eight bytes sent are taken, so some remain even if "gh" is still on its way.
  ASSERT_EQ(client_.Receive(buffer, 3), 3);  // data remains: another notice follows
  ASSERT_TRUE(PumpUntil([&] { return Count(client_window_, FD_READ) == 2; }, kGenerous));
}

TEST_F(SocketPairTest, CloseComesAfterTheDataBeforeIt) {
  ConnectBoth();
  served_.Send("last", 4);
  served_.Close();
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_READ); }, kGenerous));
  PumpPending();
  EXPECT_FALSE(Has(client_window_, FD_CLOSE)) << "unread data holds the close notice back";
  char buffer[8];
  // Taking all four bytes empties the socket, which lets the close notice through.
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer), 4);
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CLOSE); }, kGenerous));
}

TEST_F(SocketPairTest, WriteNoticeFollowsASendThatWouldBlock) {
  ConnectBoth();
  std::vector<char> chunk(65536, 'x');
  int last = 0;
  // The client reads nothing meanwhile, so the buffers fill up. The loop stops at the first
  // SOCKET_ERROR and tries at most 1000 chunks of 65536 bytes, about 65 million bytes.
  for (int i = 0; i < 1000 && last != SOCKET_ERROR; ++i) last = served_.Send(chunk.data(), static_cast<int>(chunk.size()));
  ASSERT_EQ(last, SOCKET_ERROR);
  ASSERT_EQ(served_.LastError(), WSAEWOULDBLOCK);
  // A write notice may already be on record from the connection itself, so the test waits for the
  // count to grow.
  const auto writes_before = Count(server_window_, FD_WRITE);

  // The client drains everything; the server is told it may send again.
  ASSERT_TRUE(PumpUntil([&] {
    char sink[65536];
    // Each check of the condition reads until nothing is left, which makes room for the server's
    // side to send again.
    while (client_.Receive(sink, sizeof sink) > 0) {
    }
    return Count(server_window_, FD_WRITE) > writes_before;
  }, kGenerous));
}

TEST_F(SocketPairTest, RefusedConnectionIsReportedThroughTheConnectNotice) {
  listener_.Close();  // nobody listens on the port any more
  ASSERT_TRUE(client_.Create());
  ASSERT_TRUE(client_.AsyncSelect(client_window_.hwnd(), kSocketMessage, FD_CONNECT | FD_READ | FD_CLOSE));
  // Connect succeeds even here, as it only starts the attempt; the refusal arrives later in the
  // error half of FD_CONNECT.
  ASSERT_TRUE(client_.Connect("127.0.0.1", port_));
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CONNECT); }, kGenerous));
  EXPECT_EQ(Errors(client_window_).front(), WSAECONNREFUSED);
}

TEST_F(SocketPairTest, NoticesArriveOnTheWindowsThreadWhateverThreadConnects) {
  std::thread connector([&] {
    client_.Create();
    client_.AsyncSelect(client_window_.hwnd(), kSocketMessage, FD_CONNECT | FD_READ | FD_CLOSE);
    client_.Connect("127.0.0.1", port_);
  });
  // The connecting thread is gone before this one pumps, so the notices must not depend on it.
  connector.join();
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CONNECT) && Has(server_window_, FD_ACCEPT); }, kGenerous));
  for (const auto& r : client_window_.UserMessages()) EXPECT_EQ(r.thread, std::this_thread::get_id());
}

TEST_F(SocketPairTest, BlockingClientTalksToAnAsyncServer) {
  // The blocking client needs its own thread: its Receive waits for an answer that this thread
  // sends only after pumping the accept and read notices.
  std::thread client([&] {
    BlockingSocket socket;
    ASSERT_TRUE(socket.Connect("localhost", port_));
    ASSERT_TRUE(socket.SendAll("ping", 4));
    char answer[5] = {};
    ASSERT_EQ(socket.Receive(answer, 4), 4);
    EXPECT_STREQ(answer, "pong");
  });
  ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_ACCEPT); }, kGenerous));
  ASSERT_TRUE(listener_.Accept(served_));
  ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_READ); }, kGenerous));
  char request[5] = {};
  ASSERT_EQ(served_.Receive(request, 4), 4);
  EXPECT_STREQ(request, "ping");
  served_.Send("pong", 4);
  client.join();
}

TEST(HostLookupTest, LoopbackNamesResolve) {
  EXPECT_EQ(ResolveHostIPv4("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ResolveHostIPv4("localhost"), "127.0.0.1");
  EXPECT_FALSE(GetHostName().empty());
}

}  // namespace
}  // namespace winport
