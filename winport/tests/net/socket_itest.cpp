// Asynchronous sockets over real loopback connections.
#include "winport/net/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "winport/ui/message_loop.h"
#include "winport/testing/recording_window.h"
#include "winport/loop/thread.h"

namespace winport {
namespace {

using testing::RecordingWindow;

// Drives asynchronous sockets through the message loop: each socket event reaches a window as one
// message whose lParam packs the event and its error. RecordingWindow keeps those messages, small
// helpers read them back, and PumpUntil runs this thread's loop until a condition on them holds.
// The fixture supplies a listening socket; a test connects a client to it, accepts the server's
// end into served_, then alternates socket calls with pumping, since notices are handled only
// while this thread pumps. The blocking socket is tested against the same listener, from a second
// thread where both sides must make progress.
constexpr UINT kSocketMessage = WM_USER + 100;
constexpr DWORD kGenerous = 10000;  // real milliseconds; only a broken build waits this long

// Keeps the order of arrival and repeated notices, so a test can compare a whole sequence. Other
// messages the window recorded are skipped.
std::vector<WORD> Events(const RecordingWindow& w) {
  std::vector<WORD> events;
  for (const auto& r : w.UserMessages()) {
    if (r.message == kSocketMessage) events.push_back(WSAGETSELECTEVENT(r.lParam));
  }
  return events;
}

// Entry i belongs to the same notice as entry i of Events, and a notice without an error adds 0.
// So back() is the error of the latest notice of whatever kind; callers wait for a notice first,
// because front() and back() need a non-empty vector.
std::vector<WORD> Errors(const RecordingWindow& w) {
  std::vector<WORD> errors;
  for (const auto& r : w.UserMessages()) {
    if (r.message == kSocketMessage) errors.push_back(WSAGETSELECTERROR(r.lParam));
  }
  return errors;
}

// Counts since the window began recording; nothing resets it. A test that waits for a further
// notice therefore takes the count beforehand and waits for it to grow.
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
    // Selected before Listen, so no connection can come in before its notice has a window to go
    // to. The read, write and close events are meant for the accepted socket: served_ never calls
    // AsyncSelect itself, yet its notices reach server_window_ under this selection.
    ASSERT_TRUE(listener_.AsyncSelect(server_window_.hwnd(), kSocketMessage, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(listener_.Listen());
    port_ = listener_.LocalPort();
    ASSERT_NE(port_, 0);
  }

  void ConnectBoth() {
    ASSERT_TRUE(client_.Create());
    ASSERT_TRUE(client_.AsyncSelect(client_window_.hwnd(), kSocketMessage, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(client_.Connect("127.0.0.1", port_));
    // Waits for both ends because either notice may come first. Connect has only started the
    // connection; FD_CONNECT tells that it is finished, and FD_ACCEPT that Accept has something to
    // take.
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
  char buffer[16] = {};
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "hello");

  served_.Close();
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CLOSE); }, kGenerous));
  // The single FD_WRITE after FD_CONNECT says that sending may begin; it appears although this
  // client sends nothing.
  EXPECT_EQ(Events(client_window_), (std::vector<WORD>{FD_CONNECT, FD_WRITE, FD_READ, FD_CLOSE}));
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer), 0);
}

TEST_F(SocketPairTest, ReadIsNotRepeatedUntilReceiveIsCalled) {
  ConnectBoth();
  served_.Send("abcdef", 6);
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_READ); }, kGenerous));
  served_.Send("gh", 2);
  PumpPending();
  // The second send brought more bytes but no second notice: FD_READ stays quiet until Receive is
  // called, however much arrives.
  EXPECT_EQ(Count(client_window_, FD_READ), 1);

  char buffer[3];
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
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer), 4);
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CLOSE); }, kGenerous));
}

TEST_F(SocketPairTest, WriteNoticeFollowsASendThatWouldBlock) {
  ConnectBoth();
  std::vector<char> chunk(65536, 'x');
  int last = 0;
  // A send that takes only part of the chunk still counts as a success; the loop ends at the first
  // one that takes nothing. The bound of 1000 chunks of 64 KiB, 62.5 MiB in all, keeps it finite
  // if the socket never fills.
  for (int i = 0; i < 1000 && last != SOCKET_ERROR; ++i) last = served_.Send(chunk.data(), static_cast<int>(chunk.size()));
  ASSERT_EQ(last, SOCKET_ERROR);
  ASSERT_EQ(served_.LastError(), WSAEWOULDBLOCK);
  const auto writes_before = Count(server_window_, FD_WRITE);

  // The client drains everything; the server is told it may send again.
  ASSERT_TRUE(PumpUntil([&] {
    char sink[65536];
    // Empties the client's buffer on each look at the condition. Receive returns SOCKET_ERROR once
    // nothing is left for now, which ends this inner loop and lets the pump go on.
    while (client_.Receive(sink, sizeof sink) > 0) {
    }
    return Count(server_window_, FD_WRITE) > writes_before;
  }, kGenerous));
}

// Bytes with a pattern, so a lost, doubled or reordered stretch shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The letters repeat every 26 bytes, and i / 4096 shifts them by one more in each block, so
  // exchanged blocks differ too. Index 1 gives 7, 'h'; index 4096 gives 28673 % 26 = 21, 'v',
  // where the first term alone would give 'u'.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return bytes;
}

// More than loopback buffers take while the peer does not read.
constexpr std::size_t kMoreThanTheSocketTakes = 64u << 20;

// Reads whatever `socket` has into `into`; true once it holds `size` bytes.
bool ReadUpTo(AsyncSocket& socket, std::string& into, std::size_t size) {
  char chunk[65536];
  int n;
  while (into.size() < size && (n = socket.Receive(chunk, sizeof chunk)) > 0) into.append(chunk, static_cast<std::size_t>(n));
  // `into` keeps its bytes between calls, so a pump condition can call this repeatedly and go on
  // where it stopped. The last chunk may carry it past `size`; callers compare the whole string,
  // which shows any surplus.
  return into.size() >= size;
}

TEST_F(SocketPairTest, SendAllHoldsWhatTheSocketCannotTakeAndSendsItInOrder) {
  ConnectBoth();
  const std::string bulk = Pattern(kMoreThanTheSocketTakes);
  // Succeeds although the socket cannot take all 64 MiB at once: the rest is held and counted by
  // PendingSendBytes.
  ASSERT_TRUE(served_.SendAll(bulk.data(), bulk.size()));
  ASSERT_GT(served_.PendingSendBytes(), 0u) << "the peer reads nothing yet";
  EXPECT_EQ(served_.Send("x", 1), SOCKET_ERROR) << "a single send must not cut in";
  EXPECT_EQ(served_.LastError(), WSAEWOULDBLOCK);
  // Unlike Send, SendAll is accepted while bytes are held, because it queues behind them.
  ASSERT_TRUE(served_.SendAll("tail", 4));
  const auto writes_before = Count(server_window_, FD_WRITE);

  std::string received;
  ASSERT_TRUE(PumpUntil([&] { return ReadUpTo(client_, received, bulk.size() + 4); }, kGenerous));
  // Compared as a bool, so a failure does not print two strings of 64 MiB.
  EXPECT_TRUE(received == bulk + "tail") << "bytes lost or out of order";
  EXPECT_EQ(served_.PendingSendBytes(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Count(server_window_, FD_WRITE) > writes_before; }, kGenerous))
      << "FD_WRITE tells that the held bytes are gone";
}

TEST_F(SocketPairTest, BytesSentWhileConnectingGoOutOnceConnected) {
  ASSERT_TRUE(client_.Create());
  ASSERT_TRUE(client_.AsyncSelect(client_window_.hwnd(), kSocketMessage, FD_CONNECT | FD_READ | FD_CLOSE));
  ASSERT_TRUE(client_.Connect("127.0.0.1", port_));
  // Nothing has been pumped since Connect, so FD_CONNECT is not yet handled. A connection under
  // way is enough for SendAll to accept and hold bytes; a socket that never called Connect is
  // refused.
  ASSERT_TRUE(client_.SendAll("early", 5));
  ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_ACCEPT); }, kGenerous));
  ASSERT_TRUE(listener_.Accept(served_));
  std::string received;
  ASSERT_TRUE(PumpUntil([&] { return ReadUpTo(served_, received, 5); }, kGenerous));
  EXPECT_EQ(received, "early");
}

TEST_F(SocketPairTest, APeerThatGoesAwayEndsTheHeldBytesWithACloseNoticeAndAnError) {
  ConnectBoth();
  const std::string bulk = Pattern(kMoreThanTheSocketTakes);
  ASSERT_TRUE(served_.SendAll(bulk.data(), bulk.size()));
  ASSERT_GT(served_.PendingSendBytes(), 0u);
  client_.Close();  // with unread data: the connection is reset
  ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_CLOSE); }, kGenerous));
  EXPECT_NE(Errors(server_window_).back(), 0);
  // The loss touches both receiving and the held sending, but is reported once.
  EXPECT_EQ(Count(server_window_, FD_CLOSE), 1);
  EXPECT_EQ(served_.PendingSendBytes(), 0u) << "held bytes of a dead connection are dropped";
  EXPECT_FALSE(served_.SendAll("more", 4));
}

TEST_F(SocketPairTest, ShutdownSendEndsTheStreamAndKeepsReceiving) {
  ConnectBoth();
  ASSERT_EQ(served_.Send("bye", 3), 3);
  ASSERT_TRUE(served_.ShutdownSend());
  std::string received;
  // The order matters: the close notice is held back while data is unread, so the bytes are read
  // first. Once three are there, ReadUpTo returns true without reading again.
  ASSERT_TRUE(PumpUntil([&] { return ReadUpTo(client_, received, 3) && Has(client_window_, FD_CLOSE); }, kGenerous));
  EXPECT_EQ(received, "bye");
  EXPECT_EQ(Errors(client_window_).back(), 0) << "an orderly end, not a failure";
  char buffer[8];
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer), 0);

  EXPECT_EQ(served_.Send("x", 1), SOCKET_ERROR);
  EXPECT_EQ(served_.LastError(), WSAESHUTDOWN);
  EXPECT_FALSE(served_.SendAll("x", 1));
  EXPECT_EQ(served_.LastError(), WSAESHUTDOWN);

  ASSERT_EQ(client_.Send("late", 4), 4);
  // ReadUpTo appends and counts what is already there; the three bytes of "bye" would otherwise
  // count towards the four expected.
  received.clear();
  ASSERT_TRUE(PumpUntil([&] { return ReadUpTo(served_, received, 4); }, kGenerous));
  EXPECT_EQ(received, "late") << "the other direction stays open";
}

TEST_F(SocketPairTest, ShutdownSendEndsTheStreamOnlyAfterTheHeldBytes) {
  ConnectBoth();
  const std::string bulk = Pattern(kMoreThanTheSocketTakes);
  ASSERT_TRUE(served_.SendAll(bulk.data(), bulk.size()));
  ASSERT_GT(served_.PendingSendBytes(), 0u);
  ASSERT_TRUE(served_.ShutdownSend());
  std::string received;
  // Asks for one byte more than was sent, so a correct stream never satisfies ReadUpTo and the
  // wait ends with FD_CLOSE. A surplus byte would end it early and fail the comparison below.
  ASSERT_TRUE(PumpUntil([&] { return ReadUpTo(client_, received, bulk.size() + 1) || Has(client_window_, FD_CLOSE); },
                        kGenerous));
  EXPECT_TRUE(received == bulk) << "held bytes lost, or the stream did not end after them";
  EXPECT_EQ(Errors(client_window_).back(), 0);
}

TEST_F(SocketPairTest, CloseWithResetFailsThePeersConnection) {
  ConnectBoth();
  served_.CloseWithReset();
  EXPECT_FALSE(served_.is_open());
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CLOSE); }, kGenerous));
  EXPECT_EQ(Errors(client_window_).back(), WSAECONNRESET) << "a failure, not an orderly end";
}

TEST_F(SocketPairTest, ShutdownSendNeedsAConnection) {
  AsyncSocket never_created;
  EXPECT_FALSE(never_created.ShutdownSend());
  EXPECT_EQ(never_created.LastError(), WSAENOTSOCK);
  EXPECT_FALSE(listener_.ShutdownSend());
  EXPECT_EQ(listener_.LastError(), WSAENOTCONN);
  ASSERT_TRUE(client_.Create());
  EXPECT_FALSE(client_.ShutdownSend()) << "created, never connected";
  EXPECT_EQ(client_.LastError(), WSAENOTCONN);
  EXPECT_EQ(client_.Send("x", 1), SOCKET_ERROR);
  // The refused shutdown must not mark the sending side as ended, or a later connection on this
  // socket could not send.
  EXPECT_NE(client_.LastError(), WSAESHUTDOWN) << "a failed shutdown ends nothing";
}

TEST_F(SocketPairTest, SendAllNeedsAConnection) {
  AsyncSocket never_created;
  EXPECT_FALSE(never_created.SendAll("x", 1));
  EXPECT_EQ(never_created.LastError(), WSAENOTSOCK);
  ASSERT_TRUE(client_.Create());
  EXPECT_FALSE(client_.SendAll("x", 1)) << "created, never connected";
  EXPECT_NE(client_.LastError(), 0);
  // Refused bytes are not held either, so they cannot slip out on a later connection.
  EXPECT_EQ(client_.PendingSendBytes(), 0u);
}

TEST_F(SocketPairTest, RefusedConnectionIsReportedThroughTheConnectNotice) {
  listener_.Close();  // nobody listens on the port any more
  ASSERT_TRUE(client_.Create());
  ASSERT_TRUE(client_.AsyncSelect(client_window_.hwnd(), kSocketMessage, FD_CONNECT | FD_READ | FD_CLOSE));
  // Returns true even though nobody listens, since it only starts the attempt; the refusal comes
  // with the notice.
  ASSERT_TRUE(client_.Connect("127.0.0.1", port_));
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CONNECT); }, kGenerous));
  EXPECT_EQ(Errors(client_window_).front(), WSAECONNREFUSED);
}

TEST_F(SocketPairTest, NoticesArriveOnTheWindowsThreadWhateverThreadConnects) {
  Thread connector;
  ASSERT_TRUE(connector.Start([&] {
    client_.Create();
    client_.AsyncSelect(client_window_.hwnd(), kSocketMessage, FD_CONNECT | FD_READ | FD_CLOSE);
    client_.Connect("127.0.0.1", port_);
  }));
  // The connecting thread has ended before this one pumps, so delivery cannot depend on its loop:
  // the window's thread receives the notices.
  connector.Join();
  ASSERT_TRUE(PumpUntil([&] { return Has(client_window_, FD_CONNECT) && Has(server_window_, FD_ACCEPT); }, kGenerous));
  for (const auto& r : client_window_.UserMessages()) EXPECT_EQ(r.thread, std::this_thread::get_id());
}

TEST_F(SocketPairTest, BlockingClientTalksToAnAsyncServer) {
  Thread client;
  // The blocking calls need a thread of their own: on this one, Receive would keep the loop from
  // accepting and answering, and both sides would wait forever.
  ASSERT_TRUE(client.Start([&] {
    BlockingSocket socket;
    ASSERT_TRUE(socket.Connect("localhost", port_));
    ASSERT_TRUE(socket.SendAll("ping", 4));
    char answer[5] = {};
    ASSERT_EQ(socket.Receive(answer, 4), 4);
    EXPECT_STREQ(answer, "pong");
  }));
  ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_ACCEPT); }, kGenerous));
  ASSERT_TRUE(listener_.Accept(served_));
  ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_READ); }, kGenerous));
  char request[5] = {};
  ASSERT_EQ(served_.Receive(request, 4), 4);
  EXPECT_STREQ(request, "ping");
  served_.Send("pong", 4);
  client.Join();
}

TEST_F(SocketPairTest, ABlockingReceiveGivesUpAfterItsTimeOut) {
  BlockingSocket socket;
  socket.SetTimeout(std::chrono::milliseconds(50));
  ASSERT_TRUE(socket.Connect("127.0.0.1", port_));  // the listener's backlog takes it; nobody answers
  char byte = 0;
  EXPECT_EQ(socket.Receive(&byte, 1), SOCKET_ERROR);
  EXPECT_EQ(socket.LastError(), WSAETIMEDOUT);
}

TEST_F(SocketPairTest, ABoundedReceiveWaitsOnlyAsLongAsItIsTold) {
  BlockingSocket socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", port_));
  char byte = 0;
  // A wait of zero only looks and reports WSAEWOULDBLOCK, while a positive wait that runs out
  // reports WSAETIMEDOUT. Callers can tell the two apart.
  EXPECT_EQ(socket.Receive(&byte, 1, std::chrono::milliseconds(0)), SOCKET_ERROR);
  EXPECT_EQ(socket.LastError(), WSAEWOULDBLOCK) << "nothing has arrived";
  EXPECT_EQ(socket.Receive(&byte, 1, std::chrono::milliseconds(20)), SOCKET_ERROR);
  EXPECT_EQ(socket.LastError(), WSAETIMEDOUT);
  ASSERT_TRUE(PumpUntil([&] { return Has(server_window_, FD_ACCEPT); }, kGenerous));
  ASSERT_TRUE(listener_.Accept(served_));
  served_.Send("x", 1);
  EXPECT_EQ(socket.Receive(&byte, 1, std::chrono::milliseconds(kGenerous)), 1);
  EXPECT_EQ(byte, 'x');
  socket.Close();
  // A closed socket is reported as such, even with a wait of zero, not as having no data.
  EXPECT_EQ(socket.Receive(&byte, 1, std::chrono::milliseconds(0)), SOCKET_ERROR);
  EXPECT_EQ(socket.LastError(), WSAENOTSOCK);
}

TEST(HostLookupTest, LoopbackNamesResolve) {
  EXPECT_EQ(ResolveHostIPv4("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ResolveHostIPv4("localhost"), "127.0.0.1");
  // The name depends on the machine, so only its presence is checked.
  EXPECT_FALSE(GetHostName().empty());
}

}  // namespace
}  // namespace winport
