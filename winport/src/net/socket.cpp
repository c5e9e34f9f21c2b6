/*
 * Gives POSIX sockets a Windows-style face: errno values become WSA codes, and AsyncSocket reports
 * readiness as window messages. Its State sits behind one mutex and is shared with the loop of the
 * window's thread, whose callback runs State::OnReady, posts the FD_ notices and recomputes the
 * poll events. FD_READ and FD_ACCEPT are posted once and armed again by Receive and Accept.
 * BlockingSocket needs no loop, since its calls wait by themselves.
 */
#include "winport/net/socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>

#include "winport/ui/message_loop.h"

namespace winport {

// An unlisted error becomes WSAEINVAL, so a nonzero errno never turns into 0 and passes for
// success.
int WsaErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    case EINTR:
      return WSAEINTR;
    case EAGAIN:
      return WSAEWOULDBLOCK;
    case EINPROGRESS:
      return WSAEINPROGRESS;
    case EBADF:
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
      return WSAECONNRESET;
    case ENOTCONN:
      return WSAENOTCONN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return WSAEINVAL;
  }
}

namespace {

std::optional<sockaddr_in> MakeAddress(std::string_view host, std::uint16_t port) {
  auto ip = ResolveHostIPv4(host);
  if (!ip) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // The text comes from inet_ntop, so it parses and the result needs no check.
  inet_pton(AF_INET, ip->c_str(), &address.sin_addr);
  return address;
}

}  // namespace

// What the socket is doing, shared with the callback of the watching loop.
struct AsyncSocket::State {
  // Guards the fields below, which callers and the loop's thread both use.
  std::mutex mutex;
  int fd = -1;
  // While this is 0, PollEvents asks for nothing, so even held bytes wait for a window.
  HWND hwnd = 0;
  UINT message = 0;
  // The FD_ bits the window asked for; Notify drops the others.
  long events = 0;
  bool connecting = false;
  bool listening = false;
  // False from the FD_READ notice until the next Receive, so unread data does not post the notice
  // again and again.
  bool read_armed = true;
  // The same for FD_ACCEPT, until the next Accept.
  bool accept_armed = true;
  // An FD_WRITE is owed: it is posted once the socket takes data and no bytes are held.
  bool want_write = false;
  // Set when the connection has ended or failed; stops further read checks and a second FD_CLOSE.
  bool close_posted = false;
  bool send_ended = false;  // ShutdownSend was called
  bool send_shut = false;   // and the descriptor's sending side is shut
  int last_error = 0;
  // What SendAll holds: the bytes of `unsent` from `unsent_at` on.
  std::string unsent;
  // Bytes already sent stay in front of this offset for a while: with 10 stored and 4 sent it is
  // 4, and Unsent() is 6.
  std::size_t unsent_at = 0;

  // Every member function below is called with the mutex held.
  std::size_t Unsent() const { return unsent.size() - unsent_at; }

  // The poll events the socket needs now.
  short PollEvents() const {
    const bool flushing = Unsent() > 0;
    // Held bytes are reason enough to watch, even when the window asked for no events.
    if (fd < 0 || hwnd == 0 || (events == 0 && !flushing)) return 0;
    // The outcome of a connect shows as writable; reading and flushing wait until it is known.
    if (connecting) return POLLOUT;
    short wanted = 0;
    if (listening) {
      if ((events & FD_ACCEPT) && accept_armed) wanted |= POLLIN;
      return wanted;
    }
    // Poll reports a state and not a change, so asking for POLLIN while data is already announced
    // would wake the loop without pause.
    if (events != 0 && read_armed && !close_posted) wanted |= POLLIN;
    if ((want_write && (events & FD_WRITE)) || flushing) wanted |= POLLOUT;
    return wanted;
  }

  // Sends held bytes until the socket takes no more.  False, with the held
  // bytes dropped, when the connection has failed.
  bool FlushUnsent() {
    while (Unsent() > 0) {
      const ssize_t n = send(fd, unsent.data() + unsent_at, Unsent(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) {
        // A partial send only moves the start: of 10 held bytes with 4 taken, the next send offers
        // the other 6.
        unsent_at += static_cast<std::size_t>(n);
        continue;
      }
      if (errno == EINTR) continue;
      // A full socket is no failure: the rest stays held, and POLLOUT brings the flush back.
      if (errno == EAGAIN) return true;
      last_error = WsaErrorFromErrno(errno);
      DropUnsent();
      return false;
    }
    DropUnsent();
    // A sending side that ShutdownSend ended is shut only here, after the last held byte, and no
    // second time.
    return !send_ended || send_shut || ShutSending();
  }

  bool ShutSending() {
    // Set before the call, so a later flush does not repeat a shutdown that failed.
    send_shut = true;
    if (shutdown(fd, SHUT_WR) == 0) return true;
    last_error = WsaErrorFromErrno(errno);
    return false;
  }

  void DropUnsent() {
    unsent.clear();
    unsent_at = 0;
  }

  // After a failure to send held bytes nothing more will work.
  void FailWrite() {
    if (close_posted) return;
    close_posted = true;
    Notify(FD_CLOSE, last_error);
  }

  void Notify(long event, int error) {
    // The message has the layout of WSAAsyncSelect: the descriptor in wParam, the event in the low
    // word of lParam and the error in the high word.
    if (events & event) {
      PostMessage(hwnd, message, static_cast<WPARAM>(fd),
                  static_cast<LPARAM>(MAKELONG(static_cast<WORD>(event), static_cast<WORD>(error))));
    }
  }

  void Rearm() {
    // Needed after a change to what PollEvents reads, or the loop goes on polling for the old set.
    if (fd >= 0 && hwnd != 0) SetFdEvents(fd, PollEvents());
  }

  // Runs on the thread of `hwnd` when the descriptor is ready.
  void OnReady(short revents) {
    std::lock_guard<std::mutex> guard(mutex);
    // Close may have run between the poll and this callback.
    if (fd < 0) return;
    if (connecting) {
      int error = 0;
      socklen_t length = sizeof error;
      // Writable means the connect is settled; SO_ERROR tells how, with 0 for success.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      connecting = false;
      // Posted before the held bytes are flushed, so the window hears of the connect before an
      // FD_CLOSE or FD_WRITE that the flush leads to.
      Notify(FD_CONNECT, WsaErrorFromErrno(error));
      if (error != 0) {
        close_posted = true;  // nothing more will come from a failed connect
        DropUnsent();
      } else if (!FlushUnsent()) {
        FailWrite();
      } else if (Unsent() > 0) {
        want_write = true;  // FD_WRITE once the held bytes are gone
      } else {
        Notify(FD_WRITE, 0);
      }
    } else if (listening) {
      if (revents & POLLIN) {
        // Disarmed until Accept is called, or one waiting connection would be announced on each
        // poll.
        accept_armed = false;
        Notify(FD_ACCEPT, 0);
      }
    } else {
      // Hang-ups and errors also go through the read below, so data that arrived before the end is
      // announced first.
      if ((revents & (POLLIN | POLLHUP | POLLERR)) && read_armed && !close_posted) {
        char byte;
        // Looks at one byte without taking it: 1 means data, 0 means the peer ended its stream,
        // and EAGAIN or EINTR leaves the matter to the next poll.
        const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
          read_armed = false;
          Notify(FD_READ, 0);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          close_posted = true;
          Notify(FD_CLOSE, n == 0 ? 0 : WsaErrorFromErrno(errno));
        }
      }
      if ((revents & POLLOUT) && Unsent() > 0) {
        if (close_posted) DropUnsent();
        else if (!FlushUnsent()) FailWrite();
      }
      // Waits for the held bytes to be gone, because Send turns the caller away while there are
      // any.
      if ((revents & POLLOUT) && want_write && Unsent() == 0) {
        want_write = false;
        Notify(FD_WRITE, 0);
      }
    }
    // The branches above changed what to wait for; without this a disarmed read would still be
    // polled.
    Rearm();
  }
};

// Shared, so that the loop's callback can hold it weakly and notice when the socket object is
// gone.
AsyncSocket::AsyncSocket() : state_(std::make_shared<State>()) {}

AsyncSocket::~AsyncSocket() { Close(); }

bool AsyncSocket::Create() {
  std::lock_guard<std::mutex> guard(state_->mutex);
  // An open descriptor is kept, not replaced; the caller has to Close first.
  if (state_->fd >= 0) return false;
  state_->fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  state_->last_error = state_->fd < 0 ? WsaErrorFromErrno(errno) : 0;
  if (state_->fd >= 0) {
    const int one = 1;
    // Small writes go out at once instead of waiting to be joined with later ones.
    setsockopt(state_->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return state_->fd >= 0;
}

bool AsyncSocket::AsyncSelect(HWND hwnd, UINT message, long events) {
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    if (state_->fd < 0) {
      state_->last_error = WSAENOTSOCK;
      return false;
    }
    state_->hwnd = hwnd;
    state_->message = message;
    state_->events = events;
  }
  // Called after the lock is released, since WatchState takes the same mutex.
  WatchState(state_);
  return true;
}

bool AsyncSocket::Connect(std::string_view host, std::uint16_t port) {
  // Done before locking, since a name lookup can block for long and OnReady needs the mutex.
  const auto address = MakeAddress(host, port);
  std::lock_guard<std::mutex> guard(state_->mutex);
  if (state_->fd < 0) {
    state_->last_error = WSAENOTSOCK;
    return false;
  }
  if (!address) {
    state_->last_error = WSAHOST_NOT_FOUND;
    return false;
  }
  const int rc = connect(state_->fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  if (rc == 0 || errno == EINPROGRESS) {
    // Made at once or under way: FD_CONNECT reports it either way, as the
    // platform does for a non-blocking socket.
    state_->connecting = true;
    // The call returns true with this code set: the connect counts as started, and its result
    // comes with FD_CONNECT.
    state_->last_error = WSAEWOULDBLOCK;
    state_->Rearm();
    return true;
  }
  state_->last_error = WsaErrorFromErrno(errno);
  if (state_->hwnd != 0 && (state_->events & FD_CONNECT)) {
    // A refusal known at once still arrives as the connect notice.
    state_->Notify(FD_CONNECT, state_->last_error);
    state_->close_posted = true;
    return true;
  }
  return false;
}

bool AsyncSocket::Listen(std::uint16_t port, std::string_view address, int backlog) {
  const auto bind_address = MakeAddress(address, port);
  std::lock_guard<std::mutex> guard(state_->mutex);
  if (state_->fd < 0 || !bind_address) {
    state_->last_error = state_->fd < 0 ? WSAENOTSOCK : WSAHOST_NOT_FOUND;
    return false;
  }
  const int one = 1;
  // Allows binding the port while old connections on it are still in TIME_WAIT.
  setsockopt(state_->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(state_->fd, reinterpret_cast<const sockaddr*>(&*bind_address), sizeof *bind_address) != 0 ||
      listen(state_->fd, backlog) != 0) {
    state_->last_error = WsaErrorFromErrno(errno);
    return false;
  }
  state_->listening = true;
  // Has no effect before a window is set; AsyncSelect then starts the watch with `listening`
  // already true.
  state_->Rearm();
  return true;
}

bool AsyncSocket::Accept(AsyncSocket& into) {
  int fd;
  HWND hwnd;
  UINT message;
  long events;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    fd = accept4(state_->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Armed again even when the accept failed, so that the next connection is still announced.
    state_->accept_armed = true;
    state_->Rearm();
    if (fd < 0) {
      state_->last_error = WsaErrorFromErrno(errno);
      return false;
    }
    hwnd = state_->hwnd;
    message = state_->message;
    // The new socket takes over the window, message and events, but it does not listen, so
    // FD_ACCEPT is left out.
    events = state_->events & ~FD_ACCEPT;
  }
  // This socket's mutex is released by now, so the two sockets' mutexes are not held together.
  // Whatever `into` had open is closed.
  into.Close();
  {
    std::lock_guard<std::mutex> guard(into.state_->mutex);
    into.state_->fd = fd;
    into.state_->hwnd = hwnd;
    into.state_->message = message;
    into.state_->events = events;
    // A new connection can take data at once.
    if (hwnd != 0) into.state_->Notify(FD_WRITE, 0);
  }
  if (hwnd != 0) WatchState(into.state_);
  return true;
}

int AsyncSocket::Send(const void* data, int size) {
  std::lock_guard<std::mutex> guard(state_->mutex);
  if (state_->send_ended) {
    state_->last_error = WSAESHUTDOWN;
    return SOCKET_ERROR;
  }
  if (state_->Unsent() > 0) {
    // Held bytes go first; until they have, the socket is as good as full.
    state_->last_error = WSAEWOULDBLOCK;
    state_->want_write = true;
    state_->Rearm();
    return SOCKET_ERROR;
  }
  const ssize_t n = send(state_->fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) return static_cast<int>(n);
  state_->last_error = WsaErrorFromErrno(errno);
  // Only a full socket owes an FD_WRITE; other errors would not be cured by waiting.
  if (state_->last_error == WSAEWOULDBLOCK) {
    state_->want_write = true;
    state_->Rearm();
  }
  return SOCKET_ERROR;
}

bool AsyncSocket::SendAll(const void* data, std::size_t size) {
  std::lock_guard<std::mutex> guard(state_->mutex);
  State& s = *state_;
  if (s.fd < 0 || s.send_ended) {
    s.last_error = s.fd < 0 ? WSAENOTSOCK : WSAESHUTDOWN;
    return false;
  }
  // Erases the sent part only when it is at least as long as the held part, which keeps the
  // copying low: 6 sent and 4 held is erased, 4 sent and 6 held is left.
  if (s.unsent_at > 0 && s.unsent_at >= s.Unsent()) {
    s.unsent.erase(0, s.unsent_at);  // keeps the held bytes from growing without end
    s.unsent_at = 0;
  }
  s.unsent.append(static_cast<const char*>(data), size);
  // During a connect the bytes are only stored; OnReady flushes them once it succeeds.
  if (!s.connecting) {
    if (!s.FlushUnsent()) return false;
    if (s.Unsent() > 0) s.want_write = true;
  }
  s.Rearm();
  return true;
}

std::size_t AsyncSocket::PendingSendBytes() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->Unsent();
}

int AsyncSocket::Receive(void* data, int size) {
  std::lock_guard<std::mutex> guard(state_->mutex);
  const ssize_t n = recv(state_->fd, data, static_cast<std::size_t>(size), MSG_DONTWAIT);
  // Reading again allows the next FD_READ, as on the platform.
  state_->read_armed = true;
  // If data is left over, the next poll finds it and another FD_READ follows.
  state_->Rearm();
  if (n >= 0) return static_cast<int>(n);
  state_->last_error = WsaErrorFromErrno(errno);
  return SOCKET_ERROR;
}

bool AsyncSocket::ShutdownSend() {
  std::lock_guard<std::mutex> guard(state_->mutex);
  State& s = *state_;
  if (s.fd < 0 || s.listening) {
    s.last_error = s.fd < 0 ? WSAENOTSOCK : WSAENOTCONN;
    return false;
  }
  // Ending the sending side twice is no error.
  if (s.send_ended) return true;
  s.send_ended = true;
  if (s.connecting || s.Unsent() > 0) return true;  // shut once the held bytes are out
  if (s.ShutSending()) return true;
  s.send_ended = s.send_shut = false;  // never connected: nothing was ended
  return false;
}

void AsyncSocket::Close() {
  std::lock_guard<std::mutex> guard(state_->mutex);
  if (state_->fd < 0) return;
  // Must come before close: the system may give the same number to a new descriptor at once, and
  // the old watch would then apply to that one.
  UnwatchFd(state_->fd);
  close(state_->fd);
  state_->fd = -1;
  // A descriptor created later is not watched until AsyncSelect or Accept names a window again.
  state_->hwnd = 0;
  state_->DropUnsent();
  state_->connecting = state_->listening = state_->want_write = state_->close_posted = false;
  state_->send_ended = state_->send_shut = false;
  state_->read_armed = state_->accept_armed = true;
}

void AsyncSocket::CloseWithReset() {
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    // Lingering for no time turns the close into a reset.
    const linger abortive{1, 0};
    if (state_->fd >= 0) setsockopt(state_->fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  }
  // Outside the block above, since Close locks the mutex itself.
  Close();
}

bool AsyncSocket::is_open() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->fd >= 0;
}

SOCKET AsyncSocket::handle() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->fd;
}

std::uint16_t AsyncSocket::LocalPort() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // After listening on port 0 this yields the port the system chose; 0 means the query failed.
  if (getsockname(state_->fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

int AsyncSocket::LastError() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->last_error;
}

void AsyncSocket::WatchState(const std::shared_ptr<State>& state) {
  int fd;
  HWND hwnd;
  short events;
  {
    // Copies what is needed and lets go of the mutex before calling the loop.
    std::lock_guard<std::mutex> guard(state->mutex);
    fd = state->fd;
    hwnd = state->hwnd;
    events = state->PollEvents();
  }
  if (fd < 0) return;
  if (hwnd == 0) {
    // Selecting with no window ends the watch.
    UnwatchFd(fd);
    return;
  }
  // The watch must not keep State alive; once the socket object is gone, the callback does
  // nothing.
  std::weak_ptr<AsyncSocket::State> weak = state;
  WatchFdForWindow(hwnd, fd, events, [weak](int, short revents) {
    if (auto live = weak.lock()) live->OnReady(revents);
  });
}

namespace {

// A blocking call that ran out of its time-out ends as a non-blocking one would.
int BlockingError(int error) {
  // An expired time-out appears as EAGAIN from a read or send and as EINPROGRESS from a connect.
  return error == EAGAIN || error == EINPROGRESS ? WSAETIMEDOUT : WsaErrorFromErrno(error);
}

}  // namespace

BlockingSocket::~BlockingSocket() { Close(); }

bool BlockingSocket::Connect(std::string_view host, std::uint16_t port) {
  Close();
  const auto address = MakeAddress(host, port);
  if (!address) {
    last_error_ = WSAHOST_NOT_FOUND;
    return false;
  }
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Without a positive time-out the calls may block without limit. For 2250 ms the limit is 2 s
  // and 250000 microseconds.
  if (fd_ >= 0 && timeout_.count() > 0) {
    // On this system the send time-out bounds the connect as well.
    const timeval limit{static_cast<time_t>(timeout_.count() / 1000),
                        static_cast<suseconds_t>(timeout_.count() % 1000 * 1000)};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    // Read before Close, which could overwrite errno.
    last_error_ = BlockingError(errno);
    Close();
    return false;
  }
  return true;
}

bool BlockingSocket::SendAll(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = send(fd_, bytes, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      last_error_ = BlockingError(errno);
      return false;
    }
    // A send may take only part of the data, so the loop goes on with the rest.
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int BlockingSocket::Receive(void* data, int size) {
  for (;;) {
    const ssize_t n = recv(fd_, data, static_cast<std::size_t>(size), 0);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    last_error_ = BlockingError(errno);
    return SOCKET_ERROR;
  }
}

int BlockingSocket::Receive(void* data, int size, std::chrono::milliseconds within) {
  if (fd_ < 0) {
    last_error_ = WSAENOTSOCK;
    return SOCKET_ERROR;
  }
  // Keeps the wait within poll's int and turns a negative one, which poll would take as endless,
  // into 0.
  const auto wait_ms = static_cast<int>(std::clamp<std::int64_t>(within.count(), 0, INT_MAX));
  pollfd polled{fd_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&polled, 1, wait_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) {
    // With a wait of 0 nothing was waited for, so an empty socket is "would block".
    last_error_ = wait_ms > 0 ? WSAETIMEDOUT : WSAEWOULDBLOCK;
    return SOCKET_ERROR;
  }
  if (ready < 0) {
    last_error_ = WsaErrorFromErrno(errno);
    return SOCKET_ERROR;
  }
  // Poll also returns for a hang-up or an error; the read tells these apart, with 0 for the peer's
  // end of stream.
  return Receive(data, size);
}

void BlockingSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::optional<std::string> ResolveHostIPv4(std::string_view host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  // Only the first address found is used.
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(found);
  return std::string(text);
}

std::string GetHostName() {
  char name[256] = {};
  // The last byte stays zero as terminator, even for a name that fills the buffer.
  gethostname(name, sizeof name - 1);
  return name;
}

}  // namespace winport
