/*
 * Socket notices arrive as window messages; WindowProc finds the connection by its socket and then
 * accepts, reads, flushes or erases. Input gathers in the connection's inbox until TakeFrame
 * yields a whole frame, and output waits in its outbox until the socket takes it. The map owns the
 * connections, and their numbers are not reused. A graceful close leaves the entry in place until
 * the close notice, while a reset erases it at once.
 */
#include "sim_peer.h"

#include <sys/socket.h>

#include <algorithm>

namespace searchsim {

namespace {

constexpr winport::UINT kSocketMessage = winport::WM_USER + 1;

}  // namespace

SimPeer::SimPeer(FrameHandler on_frame, AcceptHandler on_accept)
    : on_frame_(std::move(on_frame)), on_accept_(std::move(on_accept)) {
  // The window has to exist before Listen, which passes its handle to AsyncSelect.
  Create("SearchSimPeer", "", 0, winport::RECT{});
}

SimPeer::~SimPeer() {
  // The sockets go first, while the window that their notices are addressed to still exists.
  connections_.clear();
  listener_.Close();
  if (hwnd()) winport::DestroyWindow(hwnd());
}

std::uint16_t SimPeer::Listen(std::string_view address, std::uint16_t port) {
  // A second Listen replaces the first; accepted connections are not touched.
  listener_.Close();
  // The steps run in order and the first failure ends the chain. OnAccept makes no selection of
  // its own, so the read, write and close notices of accepted sockets are asked for here, as in
  // Winsock, where they inherit the listener's.
  if (!listener_.Create() ||
      !listener_.AsyncSelect(hwnd(), kSocketMessage, winport::FD_ACCEPT | winport::FD_READ | winport::FD_WRITE | winport::FD_CLOSE) ||
      !listener_.Listen(port, address)) {
    listener_.Close();
    return 0;
  }
  return listener_.LocalPort();
}

void SimPeer::StopListening() { listener_.Close(); }

void SimPeer::Send(int connection, const Bytes& bytes) {
  const auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  if (it->second->closing) return;
  // New bytes join the end of the queue even when the socket is ready, so they cannot overtake
  // older ones still waiting.
  it->second->outbox.insert(it->second->outbox.end(), bytes.begin(), bytes.end());
  Flush(*it->second);
}

void SimPeer::SendInPieces(int connection, const Bytes& bytes, std::size_t piece, const std::function<void()>& between) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + piece));
    Send(connection, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), end));
    if (between) between();
  }
}

void SimPeer::Close(int connection, bool reset) {
  const auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  if (!reset) {
    // Closing at once with unread data would reset; shut our side instead and
    // let the peer close.
    shutdown(it->second->socket.handle(), SHUT_WR);
    // From here connections() leaves it out, Send ignores it and OnRead drops what arrives.
    it->second->closing = true;
    return;
  }
  // Linger on with a time of zero makes the close send a reset and discard unsent data. It must be
  // set before the erase, which destroys the socket's owner.
  const linger abortive{1, 0};
  setsockopt(it->second->socket.handle(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  connections_.erase(it);
}

std::vector<int> SimPeer::connections() const {
  std::vector<int> ids;
  for (const auto& [id, connection] : connections_) {
    if (!connection->closing) ids.push_back(id);
  }
  return ids;
}

int SimPeer::IdOf(winport::SOCKET socket) const {
  for (const auto& [id, connection] : connections_) {
    if (connection->socket.handle() == socket) return id;
  }
  // 0 can mean "not found" because numbering starts at 1.
  return 0;
}

winport::LRESULT SimPeer::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  if (message != kSocketMessage) return Window::WindowProc(message, wParam, lParam);
  const auto socket = static_cast<winport::SOCKET>(wParam);
  if (socket == listener_.handle()) {
    OnAccept();
    return 0;
  }
  const int id = IdOf(socket);
  if (id == 0) return 0;  // a notice of a connection closed meanwhile
  switch (winport::WSAGETSELECTEVENT(lParam)) {
    case winport::FD_READ:
      OnRead(id);
      break;
    case winport::FD_WRITE:
      Flush(*connections_.at(id));
      break;
    case winport::FD_CLOSE:
      connections_.erase(id);
      break;
    default:
      break;
  }
  return 0;
}

void SimPeer::OnAccept() {
  auto connection = std::make_unique<Connection>();
  if (!listener_.Accept(connection->socket)) return;
  const int id = ++accepted_;
  // Stored before the callback, so that the handler can already send to or close the new
  // connection.
  connections_.emplace(id, std::move(connection));
  if (on_accept_) on_accept_(id);
}

void SimPeer::OnRead(int id) {
  Connection& connection = *connections_.at(id);
  std::uint8_t buffer[4096];
  const int n = connection.socket.Receive(buffer, sizeof buffer);
  // The test follows Receive, so data for a closing connection is still drained from the socket
  // before being dropped.
  if (n <= 0 || connection.closing) return;
  connection.inbox.insert(connection.inbox.end(), buffer, buffer + n);
  for (;;) {
    // The handler may close this connection; look it up again each time.
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    bool malformed = false;
    const auto frame = TakeFrame(it->second->inbox, malformed);
    if (malformed) {
      // A client that breaks the framing gets its connection closed.
      connections_.erase(it);
      return;
    }
    if (!frame) return;
    on_frame_(id, *frame);
  }
}

void SimPeer::Flush(Connection& connection) {
  while (!connection.outbox.empty()) {
    // The socket may take only part: of 100 queued bytes with 60 taken, 40 stay and are tried
    // again at once.
    const int n = connection.socket.Send(connection.outbox.data(), static_cast<int>(connection.outbox.size()));
    if (n <= 0) return;  // the FD_WRITE notice brings the rest
    connection.outbox.erase(connection.outbox.begin(), connection.outbox.begin() + n);
  }
}

}  // namespace searchsim
