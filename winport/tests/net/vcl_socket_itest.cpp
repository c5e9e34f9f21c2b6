// The VCL-style client socket against a real loopback listener.
#include "winport/net/vcl_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "winport/testing/recording_window.h"
#include "winport/ui/message_loop.h"

namespace winport {
namespace {

using testing::RecordingWindow;

// Messages from WM_USER up are private to the application, so this number is not mistaken for a
// system message.
constexpr UINT kServerMessage = WM_USER + 7;

// A listener on an ephemeral loopback port and a client socket whose events
// are written down by name.
class ClientSocketTest : public ::testing::Test {
 protected:
  // The client is pointed at whatever port the listener got, so no fixed port has to be free.
  // Nothing connects yet: each test opens the client itself.
  void SetUp() override {
    ASSERT_TRUE(server_window_.CreateTopLevel());
    ASSERT_TRUE(listener_.Create());
    ASSERT_TRUE(listener_.AsyncSelect(server_window_.hwnd(), kServerMessage, FD_ACCEPT | FD_READ | FD_CLOSE));
    ASSERT_TRUE(listener_.Listen());
    client_.set_host("127.0.0.1");
    client_.set_port(listener_.LocalPort());
    client_.SetHandlers({
        .on_lookup = [this](ClientSocket&) { events_.push_back("lookup"); },
        .on_connecting = [this](ClientSocket&) { events_.push_back("connecting"); },
        .on_connect = [this](ClientSocket&) { events_.push_back("connect"); },
        .on_disconnect = [this](ClientSocket&) { events_.push_back("disconnect"); },
        .on_read = [this](ClientSocket& socket) {
          // One call takes at most 64 bytes and longer data takes several, which is why received_
          // is appended to. Zero or SOCKET_ERROR adds nothing.
          char buffer[64];
          const int n = socket.ReceiveBuf(buffer, sizeof buffer);
          if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
          events_.push_back("read");
        },
        .on_write = [this](ClientSocket&) { events_.push_back("write"); },
        .on_error = [this](ClientSocket&, SocketErrorEvent event, int code) {
          // Event and code are flattened into one string, so a refused connection reads "error 3 "
          // followed by the value of WSAECONNREFUSED.
          events_.push_back("error " + std::to_string(static_cast<int>(event)) + " " + std::to_string(code));
        },
    });
  }

  bool Saw(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }

  // Opens the client and accepts its connection into served_.
  void Connect() {
    ASSERT_TRUE(client_.Open());
    // Both ends must have heard of the connection: Accept may have nothing to take until the
    // listener's window was notified.
    ASSERT_TRUE(PumpUntil([&] { return Saw("connect") && server_window_.Count(kServerMessage) > 0; }));
    ASSERT_TRUE(listener_.Accept(served_));
  }

  // Declared before the sockets and so destroyed after them, because the listener's notices go to
  // this window.
  RecordingWindow server_window_;
  AsyncSocket listener_, served_;
  ClientSocket client_;
  std::vector<std::string> events_;
  std::string received_;
};

TEST_F(ClientSocketTest, EventsFollowTheConnectionsCourse) {
  Connect();
  ASSERT_EQ(served_.Send("quote", 5), 5);
  ASSERT_TRUE(PumpUntil([&] { return received_ == "quote"; }));
  served_.Close();
  ASSERT_TRUE(PumpUntil([&] { return Saw("disconnect"); }));
  // The whole list is compared, so an event that is repeated, missing or out of order fails.
  EXPECT_EQ(events_, (std::vector<std::string>{"lookup", "connecting", "connect", "write", "read", "disconnect"}));
  EXPECT_FALSE(client_.active());
  EXPECT_FALSE(client_.connected());
}

TEST_F(ClientSocketTest, SendingReachesThePeerOnlyWhileConnected) {
  EXPECT_EQ(client_.SendBuf("x", 1), SOCKET_ERROR);
  Connect();
  EXPECT_TRUE(client_.connected());
  EXPECT_EQ(client_.SendBuf("order", 5), 5);
  char buffer[8] = {};
  // Receive is polled until all five bytes come in one call; the zero-filled buffer then ends the
  // text for EXPECT_STREQ.
  ASSERT_TRUE(PumpUntil([&] { return served_.Receive(buffer, sizeof buffer) == 5; }));
  EXPECT_STREQ(buffer, "order");
}

TEST_F(ClientSocketTest, OpenWhileActiveIsRefused) {
  // The message loop is not pumped between the two calls, so the refusal rests on Open alone
  // having made the socket active, not on a finished connection.
  ASSERT_TRUE(client_.Open());
  EXPECT_FALSE(client_.Open());
  EXPECT_TRUE(client_.active());
}

TEST_F(ClientSocketTest, FailuresArriveAsErrorEventsAndLeaveTheSocketClosed) {
  struct Case {
    const char* name;
    std::string host;
    bool listening;
    std::string error;
  };
  const Case cases[] = {
      {"refused", "127.0.0.1", false, "error 3 " + std::to_string(WSAECONNREFUSED)},
      {"unknown host", "bad host name", true, "error 6 " + std::to_string(WSAHOST_NOT_FOUND)},
  };
  // The port is read before the listener closes. client_ still dials it, and in the refused case
  // nobody may be listening there.
  const std::uint16_t port = listener_.LocalPort();
  listener_.Close();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AsyncSocket listener;
    // With a listener on the port, the unknown host can fail in the lookup but not by refusal.
    if (c.listening) {
      ASSERT_TRUE(listener.Create());
      ASSERT_TRUE(listener.Listen(port));
    }
    events_.clear();
    client_.set_host(c.host);
    // Open succeeds even in these cases, since the failure is reported later as an event.
    ASSERT_TRUE(client_.Open());
    // The list was cleared for this case, so back() may be called only once something is in it.
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty() && events_.back().starts_with("error"); }));
    EXPECT_EQ(events_.back(), c.error);
    EXPECT_FALSE(client_.active());
  }
}

TEST_F(ClientSocketTest, ResetByThePeerIsADisconnectError) {
  Connect();
  // Lingering switched on with a timeout of zero makes close send a reset instead of the normal
  // end of stream, which the client sees as WSAECONNRESET.
  const linger abortive{1, 0};
  ASSERT_EQ(setsockopt(served_.handle(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
  served_.Close();
  ASSERT_TRUE(PumpUntil([&] { return events_.back().starts_with("error"); }));
  EXPECT_EQ(events_.back(), "error 4 " + std::to_string(WSAECONNRESET));
  EXPECT_FALSE(client_.active());
}

TEST_F(ClientSocketTest, CloseIsSilentAndDropsTheOldConnectionsNotices) {
  Connect();
  served_.Send("old", 3);
  // Closing and opening again before the loop runs leaves the old read notice
  // (if any) queued; it must not reach the new connection.
  client_.Close();
  events_.clear();
  ASSERT_TRUE(client_.Open());
  ASSERT_TRUE(PumpUntil([&] { return Saw("connect"); }));
  // Runs whatever is still queued, so that a stale read notice would show up in the list below.
  PumpPending();
  EXPECT_EQ(events_, (std::vector<std::string>{"lookup", "connecting", "connect", "write"}));
  EXPECT_TRUE(received_.empty());
}

TEST_F(ClientSocketTest, AHandlerMayCloseAndReopen) {
  int connects = 0;
  ClientSocket::Handlers handlers;
  handlers.on_connect = [&](ClientSocket& socket) {
    // The counter keeps the second connection from closing itself again, which would go on without
    // end.
    if (++connects == 1) {
      socket.Close();
      socket.Open();
    }
  };
  client_.SetHandlers(handlers);
  ASSERT_TRUE(client_.Open());
  ASSERT_TRUE(PumpUntil([&] { return connects == 2; }));
  EXPECT_TRUE(client_.connected());
}

TEST_F(ClientSocketTest, EventsRunOnTheThreadThatOpened) {
  // A default-made id stands for no thread, which lets the wait below tell whether the handler has
  // run.
  std::thread::id connected_on;
  ClientSocket::Handlers handlers;
  handlers.on_connect = [&](ClientSocket&) { connected_on = std::this_thread::get_id(); };
  client_.SetHandlers(handlers);
  ASSERT_TRUE(client_.Open());
  ASSERT_TRUE(PumpUntil([&] { return connected_on != std::thread::id(); }));
  EXPECT_EQ(connected_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace winport
