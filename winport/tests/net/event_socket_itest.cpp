// The event-driven client socket with its own network thread, against a
// loopback listener on the test's thread.
#include "winport/net/event_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "winport/ui/message_loop.h"
#include "winport/net/socket.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"

namespace winport {
namespace {

using testing::PumpUntilPatient;
using testing::RecordingWindow;

constexpr UINT kListenerNotice = WM_USER + 100;
constexpr UINT kReadNotice = WM_USER + 1;   // wParam: bytes read
constexpr UINT kCloseNotice = WM_USER + 2;  // wParam: the error

// Tells the owner of every read and of the close with SendMessage, as a
// client of the network thread does; can be told to close itself when the
// peer closes, and to stop inside its first read until released.
class TestSocket final : public EventSocket {
 public:
  ~TestSocket() override { Close(); }

  std::string received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::thread::id read_thread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return read_thread_;
  }

  bool close_on_peer_close = false;
  Event* entered_read = nullptr;     // set when a read begins, if given
  Event* hold_after_read = nullptr;  // waited for after a read is reported, if given

 protected:
  void OnRead(int) override {
    std::uint8_t buffer[4096];
    const std::size_t n = Receive(buffer);
    if (n == 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(reinterpret_cast<const char*>(buffer), n);
      read_thread_ = std::this_thread::get_id();
    }
    if (entered_read != nullptr) entered_read->Set();
    SendMessage(owner_window(), kReadNotice, n);
    if (hold_after_read != nullptr) hold_after_read->Wait(INFINITE);
  }
  void OnClose(int error) override {
    EventSocket::OnClose(error);
    if (close_on_peer_close) Close();
    SendMessage(owner_window(), kCloseNotice, static_cast<WPARAM>(error));
  }

 private:
  mutable std::mutex mutex_;
  std::string received_;
  std::thread::id read_thread_;
};

class EventSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateTopLevel());
    ASSERT_TRUE(listener_window_.CreateTopLevel());
    ASSERT_TRUE(listener_.Create());
    ASSERT_TRUE(listener_.AsyncSelect(listener_window_.hwnd(), kListenerNotice, FD_ACCEPT | FD_CLOSE));
    ASSERT_TRUE(listener_.Listen());
    port_ = listener_.LocalPort();
    socket_.set_owner_window(owner_.hwnd());
  }

  // Connects the socket and accepts its connection into served_.
  void Connect() {
    const std::size_t accepts = listener_window_.Count(kListenerNotice);
    ASSERT_TRUE(socket_.Connect("127.0.0.1", port_));
    EXPECT_TRUE(socket_.connected());
    ASSERT_TRUE(PumpUntilPatient([&] { return listener_window_.Count(kListenerNotice) > accepts; }));
    ASSERT_TRUE(listener_.Accept(served_));
  }

  // Closes while the network thread is still running and another thread's
  // message reaches the owner, and runs `reenter` in that message's handler.
  // The network thread is held after its read until then, so the handler
  // runs inside Close's join.
  void CloseWhileAnotherThreadSends(const std::function<void()>& reenter) {
    constexpr UINT kOtherThreadNotice = WM_USER + 3;
    Event entered(Event::ResetMode::kManual);
    Event release_network_thread(Event::ResetMode::kManual);
    socket_.entered_read = &entered;
    socket_.hold_after_read = &release_network_thread;
    Thread other;
    owner_.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == kReadNotice) other.Start([&] { SendMessage(owner_.hwnd(), kOtherThreadNotice); });
      if (m == kOtherThreadNotice) {
        release_network_thread.Set();
        reenter();
      }
      return std::nullopt;
    };
    Connect();
    ASSERT_TRUE(served_.SendAll("x", 1));
    ASSERT_TRUE(entered.Wait(INFINITE));
    EXPECT_EQ(socket_.Close(), 0);
    EXPECT_EQ(owner_.Count(kOtherThreadNotice), 1u) << "answered during the join";
    EXPECT_FALSE(socket_.closing());
    EXPECT_TRUE(other.Join());
    owner_.handler = nullptr;
    socket_.entered_read = nullptr;
    socket_.hold_after_read = nullptr;
  }

  RecordingWindow owner_, listener_window_;
  AsyncSocket listener_, served_;
  std::uint16_t port_ = 0;
  TestSocket socket_;
};

TEST_F(EventSocketTest, DataIsReadOnTheNetworkThreadAndReportedToTheOwner) {
  Connect();
  ASSERT_TRUE(served_.SendAll("hello", 5));
  // The bytes arrive on the network thread before its notice reaches the owner.
  ASSERT_TRUE(PumpUntilPatient([&] { return socket_.received() == "hello" && owner_.Count(kReadNotice) >= 1; }));
  EXPECT_NE(socket_.read_thread(), std::this_thread::get_id());
  EXPECT_EQ(owner_.UserMessages()[0].thread, std::this_thread::get_id()) << "handled on the owner's thread";
  EXPECT_EQ(socket_.Close(), 0);
  EXPECT_EQ(socket_.Close(), -1) << "no socket any more";
}

TEST_F(EventSocketTest, ThePeersCloseReachesOnClose) {
  Connect();
  served_.Close();
  ASSERT_TRUE(PumpUntilPatient([&] { return owner_.Count(kCloseNotice) == 1; }));
  EXPECT_EQ(owner_.UserMessages().back().wParam, 0u) << "an orderly close has no error";
  EXPECT_FALSE(socket_.connected());
  EXPECT_TRUE(socket_.has_socket()) << "the owner still has to close it";
}

TEST_F(EventSocketTest, ClosingFromOnCloseLeavesTheJoinToTheOwnersNextCall) {
  socket_.close_on_peer_close = true;
  Connect();
  served_.Close();
  ASSERT_TRUE(PumpUntilPatient([&] { return owner_.Count(kCloseNotice) == 1; }));
  EXPECT_FALSE(socket_.has_socket());
  // A new connection on the same object joins the old network thread first.
  ASSERT_TRUE(socket_.CreateSocket());
  Connect();
  ASSERT_TRUE(served_.SendAll("again", 5));
  ASSERT_TRUE(PumpUntilPatient([&] { return socket_.received() == "again"; }));
}

TEST_F(EventSocketTest, CloseWhileTheNetworkThreadSendsToTheOwnerDoesNotDeadlock) {
  Event entered(Event::ResetMode::kManual);
  socket_.entered_read = &entered;
  bool closing_seen = false;
  owner_.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == kReadNotice) closing_seen = socket_.closing();
    return std::nullopt;
  };
  Connect();
  ASSERT_TRUE(served_.SendAll("x", 1));
  // This thread does not pump: the network thread waits inside its send to
  // the owner until Close answers it.
  ASSERT_TRUE(entered.Wait(INFINITE));
  EXPECT_EQ(socket_.Close(), 0);
  EXPECT_EQ(owner_.Count(kReadNotice), 1u);
  EXPECT_TRUE(closing_seen) << "the owner can tell a message of a closing connection";
  EXPECT_FALSE(socket_.closing());
}

TEST_F(EventSocketTest, ACloseFromAMessageAnsweredDuringTheJoinLeavesTheReleaseToTheFirstClose) {
  int reentered = 0;
  CloseWhileAnotherThreadSends([&] { reentered = socket_.Close(); });
  EXPECT_EQ(reentered, -1) << "the socket is already on its way out";
  // The object is whole again: a new connection works.
  Connect();
  ASSERT_TRUE(served_.SendAll("again", 5));
  ASSERT_TRUE(PumpUntilPatient([&] { return socket_.received() == "xagain"; }));
}

TEST_F(EventSocketTest, ANewSocketIsRefusedUntilTheCloseUnderWayHasReleasedTheOldOne) {
  bool created = true;
  int error = 0;
  CloseWhileAnotherThreadSends([&] {
    socket_.Close();
    created = socket_.CreateSocket();
    error = socket_.last_error();
  });
  EXPECT_FALSE(created);
  EXPECT_EQ(error, WSAEINPROGRESS);
  EXPECT_FALSE(socket_.has_socket());
  EXPECT_TRUE(socket_.CreateSocket()) << "once Close has returned";
}

TEST_F(EventSocketTest, FailuresToConnect) {
  ASSERT_TRUE(socket_.CreateSocket());
  EXPECT_FALSE(socket_.CreateSocket());
  EXPECT_EQ(socket_.last_error(), WSAEALREADY);

  listener_.Close();  // nobody listens on the port any more
  EXPECT_FALSE(socket_.Connect("127.0.0.1", port_));
  EXPECT_EQ(socket_.last_error(), WSAECONNREFUSED);
  EXPECT_FALSE(socket_.connected());

  socket_.Close();
  EXPECT_FALSE(socket_.Connect("no such host.invalid", port_));
  EXPECT_EQ(socket_.last_error(), WSAHOST_NOT_FOUND);
}

}  // namespace
}  // namespace winport
