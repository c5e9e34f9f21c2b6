// The listener and connections every simulated server shares: it listens on
// a loopback address, accepts clients, hands their bytes to the simulator and
// writes what the simulator gives it, queued until each socket takes it.  A
// simulator keeps only its protocol and its faults on top.
//
// Home thread.  A peer's socket notices arrive on a window of one thread, its
// home, and every handler runs there.  With Home::kCaller the home is the
// thread that creates the peer, which must pump its messages (a test's
// PumpUntil does); with Home::kOwnThread the peer runs a message loop on a
// thread of its own from construction to destruction.  Every method may be
// called from any thread: a call from elsewhere runs on the home thread and
// waits for it, as SendMessage does, so with kCaller it waits until that
// thread pumps.  Hence handlers must not wait for threads that call the peer,
// and a simulator never calls its peer while holding a lock its handlers take.
// The peer is destroyed on the thread that created it.
//
// Connections are numbered from 1 in the order they were accepted.  One is
// open from its accept until the client closes it, it fails, or Close is
// called; after Close the bytes already queued still go out, then our side is
// shut and whatever the client still sends is dropped.
#ifndef SIM_COMMON_LOOPBACK_PEER_H_
#define SIM_COMMON_LOOPBACK_PEER_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "winport/net/socket.h"
#include "winport/loop/thread.h"
#include "winport/ui/window.h"

namespace sim_common {

enum class Home { kCaller, kOwnThread };

struct PeerHandlers {
  // A client was accepted.
  std::function<void(int connection)> on_accept;
  // Bytes from a client as they arrive; a message of the protocol may come in
  // pieces or several in one call.  Unset: what clients send is dropped.
  std::function<void(int connection, std::span<const std::uint8_t> bytes)> on_receive;
  // The client closed the connection or it failed (not called after Close).
  std::function<void(int connection)> on_end;
};

class LoopbackPeer : private winport::Window {
 public:
  static constexpr std::size_t kAnyNumberOfClients = std::numeric_limits<std::size_t>::max();

  // With `max_clients`, a client beyond that number waits in the listener's
  // backlog until an earlier connection has ended.
  explicit LoopbackPeer(PeerHandlers handlers, Home home = Home::kCaller,
                        std::size_t max_clients = kAnyNumberOfClients);
  // Stops the home thread of kOwnThread (handlers have run for the last time
  // when it returns) and closes every socket.
  ~LoopbackPeer() override;
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // Listens on `address` at `port` (0 picks a free port).  Returns ok(); on
  // failure error() says why.
  bool Listen(std::uint16_t port = 0, std::string_view address = "127.0.0.1");
  // Takes no more clients; open connections stay.
  void StopListening();

  // Bound and listening.
  bool ok() const;
  // The port of the last successful Listen (kept after StopListening), 0
  // when none succeeded.
  std::uint16_t port() const;
  // Why the last Listen failed, naming address and port; "" after a success.
  std::string error() const;

  // Queues `bytes` for an open connection, in writes of at most `piece` bytes
  // (0: one write).  False when the connection is not open.
  bool Send(int connection, std::span<const std::uint8_t> bytes, std::size_t piece = 0);
  bool Send(int connection, std::string_view bytes, std::size_t piece = 0);
  // Queues `bytes` for every open connection; returns how many took them.
  std::size_t SendToAll(std::span<const std::uint8_t> bytes);
  std::size_t SendToAll(std::string_view bytes);
  // Ends a connection gracefully (see above), or with a reset at once.
  void Close(int connection, bool reset = false);
  void CloseAll(bool reset = false);
  // Ends what every open connection sends, after what is queued, but counts
  // each as open until its client closes it too.
  void EndAllStreams();
  // While paused nothing is read, so what clients send backs up.
  void PauseReading(bool paused);
  // Runs `task` on the home thread once `ms` have passed on winport's clock
  // (a manual clock's advance wakes it); `ms` <= 0 runs it at once.  Under a
  // manual clock in auto-advance mode the idle home thread moves the clock
  // there itself.
  void After(std::int64_t ms, std::function<void()> task);

  // Open connections, oldest first.
  std::vector<int> connections() const;
  // Connections accepted since the start.
  std::size_t accepted() const;
  // Waits until `done(open connections, accepted)` holds or `timeout` has
  // passed.  On the home thread of kCaller it pumps that thread's messages
  // and the time-out reads winport's clock; elsewhere it is a condition
  // wait in real time, woken by each change (so never from a handler of
  // kOwnThread).
  bool WaitUntil(const std::function<bool(std::size_t open, std::size_t accepted)>& done,
                 std::chrono::milliseconds timeout) const;
  bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout) const;
  bool WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Connection {
    winport::AsyncSocket socket;
    std::deque<std::vector<std::uint8_t>> outbox;  // each piece one write
    bool closing = false;                          // Close was called
    bool shut = false;                             // our side is shut
  };

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  // Runs `task` on the home thread and waits for it.
  void OnHome(const std::function<void()>& task) const;

  // Home thread only.
  bool ListenHere(std::uint16_t port, std::string_view address);
  void OnNotice(winport::SOCKET socket, long event);
  void AcceptWaiting();
  void ReadFrom(int id);
  bool Queue(int id, std::span<const std::uint8_t> bytes, std::size_t piece);
  void Flush(Connection& connection);
  void CloseHere(int id, bool reset);
  void End(int id);
  void Forget(int id);
  void RunTask(std::uintptr_t id);
  void Shutdown();
  int IdOf(winport::SOCKET socket) const;

  const PeerHandlers handlers_;
  const std::size_t max_clients_;

  // Home thread only.
  winport::AsyncSocket listener_;
  std::map<int, std::shared_ptr<Connection>> connections_;
  int last_id_ = 0;
  bool accept_waiting_ = false;  // a client waits for a free place
  bool paused_ = false;
  std::map<std::uintptr_t, std::function<void()>> tasks_;  // by timer id
  std::uintptr_t last_task_ = 0;

  // What other threads read.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool listening_ = false;
  std::uint16_t port_ = 0;
  std::string error_;
  std::vector<int> open_;
  std::size_t accepted_ = 0;

  winport::Thread thread_;  // the home thread of kOwnThread
};

}  // namespace sim_common

#endif  // SIM_COMMON_LOOPBACK_PEER_H_
