/*
 * Runs a listener and its connections from one window: socket notices, timers and calls from other
 * threads reach WindowProc as messages on the home thread. Public calls that touch sockets go
 * through OnHome, so the socket state needs no lock; mutex_ guards just the copies that other
 * threads read. Outgoing bytes pass through Queue into an outbox and leave by Flush, which runs
 * again on FD_WRITE after a full socket has drained. Incoming bytes pass through ReadFrom to
 * on_receive, and a failed or finished read leads to End.
 */
#include "sim_common/loopback_peer.h"

#include <algorithm>

#include "winport/ui/message_loop.h"
#include "winport/os/sync.h"

namespace sim_common {

namespace {

// A socket notice carries the descriptor in wParam and the event in lParam; a run message carries
// a pointer to the task in lParam.
constexpr winport::UINT kSocketMessage = winport::WM_USER + 1;
constexpr winport::UINT kRunMessage = winport::WM_USER + 2;

std::string ListenError(std::string_view address, std::uint16_t port, int error) {
  std::string text = "cannot listen on " + std::string(address) + ":" + std::to_string(port) + ": ";
  switch (error) {
    case winport::WSAEADDRINUSE:
      text += "the port is in use";
      break;
    case winport::WSAHOST_NOT_FOUND:
      text += "the address is unknown";
      break;
    default:
      text += "socket error";
      break;
  }
  return text + " (" + std::to_string(error) + ")";
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

LoopbackPeer::LoopbackPeer(PeerHandlers handlers, Home home, std::size_t max_clients)
    : handlers_(std::move(handlers)), max_clients_(max_clients) {
  if (home == Home::kCaller) {
    Create("LoopbackPeer", "", 0, winport::RECT{});
    return;
  }
  // The window has to be created on the thread that pumps its messages, and OnHome needs its
  // handle, so the constructor waits until it exists.
  winport::Event started(winport::Event::ResetMode::kManual);
  const bool running = thread_.Start([this, &started] {
    Create("LoopbackPeer", "", 0, winport::RECT{});
    started.Set();
    winport::RunMessageLoop();
    Shutdown();
  });
  if (!running) {
    error_ = "cannot start the peer's thread";
    return;
  }
  started.Wait(winport::INFINITE);
}

// PostQuitMessage ends the loop of the thread that calls it, so it runs through OnHome; the home
// thread then leaves its loop and runs Shutdown before Join returns.
LoopbackPeer::~LoopbackPeer() {
  if (!thread_.joinable()) {
    Shutdown();
    return;
  }
  OnHome([] { winport::PostQuitMessage(0); });
  thread_.Join();
}

// Runs on the home thread, which owns the window. Connections go without on_end, and bytes still
// in an outbox are dropped. The final notify lets a waiter see that nothing is open.
void LoopbackPeer::Shutdown() {
  connections_.clear();
  listener_.Close();
  tasks_.clear();
  if (hwnd()) winport::DestroyWindow(hwnd());
  {
    std::lock_guard lock(mutex_);
    listening_ = false;
    open_.clear();
  }
  changed_.notify_all();
}

// Passing a pointer to the caller's function works because SendMessage returns after the task has
// run. On the home thread itself it calls WindowProc directly, so a handler may use the peer's
// methods without a deadlock.
void LoopbackPeer::OnHome(const std::function<void()>& task) const {
  winport::SendMessage(hwnd(), kRunMessage, 0, reinterpret_cast<winport::LPARAM>(&task));
}

winport::LRESULT LoopbackPeer::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case kRunMessage:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return 0;
    case kSocketMessage:
      OnNotice(static_cast<winport::SOCKET>(wParam), winport::WSAGETSELECTEVENT(lParam));
      return 0;
    case winport::WM_TIMER:
      RunTask(wParam);
      return 0;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

bool LoopbackPeer::Listen(std::uint16_t port, std::string_view address) {
  bool listening = false;
  OnHome([&] { listening = ListenHere(port, address); });
  return listening;
}

// An earlier listener is closed first, so a second call moves the peer to the new port while open
// connections stay. A failure leaves port_ at 0.
bool LoopbackPeer::ListenHere(std::uint16_t port, std::string_view address) {
  listener_.Close();
  // The listener also asks for read, write and close notices because an accepted socket inherits
  // its selection. The chain stops at the first step that fails.
  const bool listening =
      listener_.Create() &&
      listener_.AsyncSelect(hwnd(), kSocketMessage,
                            winport::FD_ACCEPT | winport::FD_READ | winport::FD_WRITE | winport::FD_CLOSE) &&
      listener_.Listen(port, address);
  // The error is read before the Close below can disturb it.
  const std::string error = listening ? "" : ListenError(address, port, listener_.LastError());
  const std::uint16_t bound = listening ? listener_.LocalPort() : 0;
  if (!listening) listener_.Close();
  {
    std::lock_guard lock(mutex_);
    listening_ = listening;
    port_ = bound;
    error_ = error;
  }
  return listening;
}

void LoopbackPeer::StopListening() {
  OnHome([this] {
    listener_.Close();
    std::lock_guard lock(mutex_);
    listening_ = false;
  });
}

bool LoopbackPeer::ok() const {
  std::lock_guard lock(mutex_);
  return listening_;
}

std::uint16_t LoopbackPeer::port() const {
  std::lock_guard lock(mutex_);
  return port_;
}

std::string LoopbackPeer::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool LoopbackPeer::Send(int connection, std::span<const std::uint8_t> bytes, std::size_t piece) {
  bool queued = false;
  OnHome([&] { queued = Queue(connection, bytes, piece); });
  return queued;
}

bool LoopbackPeer::Send(int connection, std::string_view bytes, std::size_t piece) {
  return Send(connection, AsBytes(bytes), piece);
}

std::size_t LoopbackPeer::SendToAll(std::span<const std::uint8_t> bytes) {
  std::size_t took = 0;
  OnHome([&] {
    // Queue leaves the map as it is even when a send fails, so it can be called while walking it.
    // Closing connections refuse the bytes and are not counted.
    for (const auto& [id, connection] : connections_) took += Queue(id, bytes, 0) ? 1 : 0;
  });
  return took;
}

std::size_t LoopbackPeer::SendToAll(std::string_view bytes) {
  return SendToAll(AsBytes(bytes));
}

void LoopbackPeer::Close(int connection, bool reset) {
  OnHome([&] { CloseHere(connection, reset); });
}

void LoopbackPeer::CloseAll(bool reset) {
  OnHome([&] {
    // The ids are copied first: a reset erases its entry and may let a waiting client in, which
    // changes the map. Such a newcomer is not in the copy and stays open.
    std::vector<int> ids;
    for (const auto& [id, connection] : connections_) ids.push_back(id);
    for (const int id : ids) CloseHere(id, reset);
  });
}

void LoopbackPeer::EndAllStreams() {
  OnHome([&] {
    for (auto& [id, connection] : connections_) {
      if (connection->closing) continue;
      // This flag makes Queue refuse further bytes and ReadFrom drop what arrives. Unlike
      // CloseHere, there is no Forget, so the connection stays in open_ until End removes it.
      connection->closing = true;
      Flush(*connection);
    }
  });
}

void LoopbackPeer::PauseReading(bool paused) {
  OnHome([&] {
    paused_ = paused;
    if (paused) return;
    // The notices that came while paused were left unanswered; read now, and
    // reading lets the next notices come.
    std::vector<int> ids;
    // Reading can end a connection and erase its entry, so the loop walks a copy; ReadFrom ignores
    // an id that has gone meanwhile.
    for (const auto& [id, connection] : connections_) ids.push_back(id);
    for (const int id : ids) ReadFrom(id);
  });
}

void LoopbackPeer::After(std::int64_t ms, std::function<void()> task) {
  OnHome([&] {
    if (ms <= 0) {
      task();
      return;
    }
    const std::uintptr_t id = ++last_task_;
    tasks_.emplace(id, std::move(task));
    // A longer wait is cut to 0x7FFFFFFF ms so that the cast cannot wrap it into a short one.
    winport::SetTimer(hwnd(), id, static_cast<winport::UINT>(std::min<std::int64_t>(ms, 0x7FFFFFFF)));
  });
}

// A window timer repeats until it is killed, so that comes first. The task is moved out and erased
// before it runs, so it may call After itself, and a late WM_TIMER for the same id finds nothing.
void LoopbackPeer::RunTask(std::uintptr_t id) {
  winport::KillTimer(hwnd(), id);
  const auto it = tasks_.find(id);
  if (it == tasks_.end()) return;
  const std::function<void()> task = std::move(it->second);
  tasks_.erase(it);
  task();
}

std::vector<int> LoopbackPeer::connections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::size_t LoopbackPeer::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

// The predicate runs with mutex_ held, so it must not call ok(), connections() or another method
// that locks it. Returns false when the time runs out first.
bool LoopbackPeer::WaitUntil(const std::function<bool(std::size_t open, std::size_t accepted)>& done,
                             std::chrono::milliseconds timeout) const {
  if (!thread_.joinable() && winport::IsOwnedByCurrentThread(hwnd())) {
    // The notices that change the answer come through this thread's loop.
    return winport::PumpUntil(
        [&] {
          std::lock_guard lock(mutex_);
          return done(open_.size(), accepted_);
        },
        static_cast<winport::DWORD>(timeout.count()));
  }
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(open_.size(), accepted_); });
}

// Holds for count or more. A client that comes and goes between two checks can be missed here,
// whereas accepted_ does not fall, so WaitForAccepted still sees it.
bool LoopbackPeer::WaitForClients(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitUntil([count](std::size_t open, std::size_t) { return open >= count; }, timeout);
}

bool LoopbackPeer::WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitUntil([count](std::size_t, std::size_t accepted) { return accepted >= count; }, timeout);
}

// Returns 0 for an unknown descriptor, which cannot clash with a connection because ids start at
// 1.
int LoopbackPeer::IdOf(winport::SOCKET socket) const {
  for (const auto& [id, connection] : connections_) {
    if (connection->socket.handle() == socket) return id;
  }
  return 0;
}

void LoopbackPeer::OnNotice(winport::SOCKET socket, long event) {
  // A notice names a descriptor, which a socket closed meanwhile may have
  // handed on to a new one; each step below is harmless when it is stale.
  if (event == winport::FD_ACCEPT) {
    if (socket == listener_.handle()) AcceptWaiting();
    return;
  }
  const int id = IdOf(socket);
  if (id == 0) return;
  // A close takes the same path as data: Receive tells them apart by returning 0 or an error.
  if (event == winport::FD_READ || event == winport::FD_CLOSE) ReadFrom(id);
  if (event == winport::FD_WRITE) Flush(*connections_.at(id));
}

// Takes one client per call; accepting it lets the next notice come. The limit counts
// connections_, so one that is closing keeps its place until its client has closed too.
void LoopbackPeer::AcceptWaiting() {
  // A client beyond the limit stays in the backlog; leaving the listener's
  // notice unanswered keeps further ones from coming until a place is free.
  accept_waiting_ = connections_.size() >= max_clients_;
  if (accept_waiting_) return;
  auto connection = std::make_shared<Connection>();
  if (!listener_.Accept(connection->socket)) return;
  const int id = ++last_id_;
  connections_.emplace(id, std::move(connection));
  {
    std::lock_guard lock(mutex_);
    open_.push_back(id);
    // An id is used up only by a successful accept, so the newest id is also the count: after the
    // third client both are 3.
    accepted_ = static_cast<std::size_t>(id);
  }
  changed_.notify_all();
  // Called after mutex_ is released, since the handler may call methods that lock it.
  if (handlers_.on_accept) handlers_.on_accept(id);
}

void LoopbackPeer::ReadFrom(int id) {
  // A client's close goes unhandled while paused too.
  if (paused_) return;
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  const std::shared_ptr<Connection> connection = it->second;  // the handler may close it
  std::uint8_t buffer[65536];
  // A closing connection is still read, though its bytes are dropped; otherwise the client's end
  // would not be found.
  const int n = connection->socket.Receive(buffer, sizeof buffer);
  if (n > 0) {
    if (!connection->closing && handlers_.on_receive) {
      handlers_.on_receive(id, std::span(buffer, static_cast<std::size_t>(n)));
    }
    return;
  }
  // The notice was stale and there is nothing to read yet.
  if (n == winport::SOCKET_ERROR && connection->socket.LastError() == winport::WSAEWOULDBLOCK) return;
  End(id);  // 0: the client closed; an error: the connection failed
}

// True means queued, not delivered; an empty span also counts as taken.
bool LoopbackPeer::Queue(int id, std::span<const std::uint8_t> bytes, std::size_t piece) {
  const auto it = connections_.find(id);
  if (it == connections_.end() || it->second->closing) return false;
  // With piece 2, five bytes become writes of 2, 2 and 1.
  const std::size_t step = piece == 0 ? std::max<std::size_t>(bytes.size(), 1) : piece;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const auto part = bytes.subspan(at, std::min(step, bytes.size() - at));
    it->second->outbox.emplace_back(part.begin(), part.end());
  }
  Flush(*it->second);
  return true;
}

void LoopbackPeer::Flush(Connection& connection) {
  while (!connection.outbox.empty()) {
    std::vector<std::uint8_t>& piece = connection.outbox.front();
    const int n = connection.socket.Send(piece.data(), static_cast<int>(piece.size()));
    if (n == winport::SOCKET_ERROR) {
      if (connection.socket.LastError() == winport::WSAEWOULDBLOCK) return;  // FD_WRITE brings the rest
      connection.outbox.clear();  // the client is gone; the end notice follows
      break;
    }
    if (static_cast<std::size_t>(n) == piece.size()) {
      connection.outbox.pop_front();
    } else {
      // If the socket takes 4 of 10 bytes, the other 6 stay at the front and go next, which keeps
      // the order.
      piece.erase(piece.begin(), piece.begin() + n);
    }
  }
  // Reached only with an empty outbox, so queued bytes precede the end of the stream.
  if (connection.closing && !connection.shut) {
    // Closing at once with unread data would reset the connection; shut our
    // side instead and let the client close.
    connection.socket.ShutdownSend();
    connection.shut = true;
  }
}

// A reset drops the outbox and erases the entry at once, without on_end. A graceful close leaves
// open_ now, but its entry stays until ReadFrom sees the client's end.
void LoopbackPeer::CloseHere(int id, bool reset) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& connection = *it->second;
  if (reset) {
    connection.socket.CloseWithReset();
    connections_.erase(it);
    Forget(id);
    if (accept_waiting_) AcceptWaiting();
    return;
  }
  if (connection.closing) return;
  connection.closing = true;
  Forget(id);
  Flush(connection);
}

void LoopbackPeer::End(int id) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  const bool was_open = !it->second->closing;
  it->second->socket.Close();
  connections_.erase(it);
  Forget(id);
  // By now the id is gone from both lists, so a handler that sends to it gets false. It also hears
  // of this end before a waiting client is accepted.
  if (was_open && handlers_.on_end) handlers_.on_end(id);
  if (accept_waiting_) AcceptWaiting();
}

void LoopbackPeer::Forget(int id) {
  {
    std::lock_guard lock(mutex_);
    // End may follow a CloseHere that already removed the id; erasing it again does nothing.
    std::erase(open_, id);
  }
  changed_.notify_all();
}

}  // namespace sim_common
