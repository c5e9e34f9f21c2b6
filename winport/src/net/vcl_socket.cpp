/*
 * Runs one client connection from the message loop and reports its progress through the owner's
 * handlers. Open creates a window on first use and posts a start message; OnStart then resolves
 * the host and begins a connect whose results return as window messages to OnNotice. Open and
 * Close each raise the serial, which is how late messages, and handlers that closed the socket,
 * are recognised.
 */
#include "winport/net/vcl_socket.h"

#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace winport {

namespace {

// Posted by Open() so the connection starts from the loop, never inside the
// caller's own handler.  wParam: the connection's serial.
constexpr UINT kStartMessage = WM_USER + 1;
// Socket notices use one of 256 numbers from here, picked by the serial, so a
// notice still queued from an earlier connection never matches the current one.
constexpr UINT kFirstNoticeMessage = WM_USER + 0x100;
constexpr UINT kNoticeMessages = 0x100;

}  // namespace

class ClientSocket::NoticeWindow : public Window {
 public:
  explicit NoticeWindow(ClientSocket& owner) : owner_(owner) {}
  ~NoticeWindow() override {
    if (hwnd()) DestroyWindow(hwnd());
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kStartMessage) {
      owner_.OnStart(static_cast<std::uint32_t>(wParam));
    } else if (message == owner_.NoticeMessage()) {
      owner_.OnNotice(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    } else if (message < kFirstNoticeMessage || message >= kFirstNoticeMessage + kNoticeMessages) {
      // Numbers in the notice range other than the current one are kept out of this branch, so an
      // earlier connection's notice ends with 0 and reaches no handler.
      return Window::WindowProc(message, wParam, lParam);
    }
    return 0;
  }

 private:
  ClientSocket& owner_;
};

ClientSocket::ClientSocket() = default;

ClientSocket::~ClientSocket() { Close(); }

bool ClientSocket::Open() {
  if (active_) return false;
  if (!window_) {
    window_ = std::make_unique<NoticeWindow>(*this);
    if (!window_->Create("TClientSocketWindow", "", 0, RECT{})) {
      window_.reset();
      return false;
    }
  }
  active_ = true;
  ++serial_;
  PostMessage(window_->hwnd(), kStartMessage, serial_);
  return true;
}

void ClientSocket::Close() {
  socket_.Close();
  active_ = connected_ = false;
  // A start message still in the queue carries the old serial, so OnStart drops it even if Open
  // has been called again since.
  ++serial_;
}

int ClientSocket::SendBuf(const void* data, int size) {
  return connected_ ? socket_.Send(data, size) : SOCKET_ERROR;
}

bool ClientSocket::SendAll(const void* data, std::size_t size) {
  return connected_ && socket_.SendAll(data, size);
}

int ClientSocket::ReceiveBuf(void* data, int size) {
  return connected_ ? socket_.Receive(data, size) : SOCKET_ERROR;
}

UINT ClientSocket::NoticeMessage() const { return kFirstNoticeMessage + serial_ % kNoticeMessages; }

// Returns false when the handler changed the serial by calling Close, with or without a new Open.
// The caller must then stop, since the connection it was working on is gone.
bool ClientSocket::Fire(const Handler& handler) {
  const std::uint32_t serial = serial_;
  if (handler) handler(*this);
  return serial == serial_;
}

// Closes before reporting, so the handler finds an inactive socket and may call Open again from
// inside the call.
void ClientSocket::Fail(SocketErrorEvent event, int error) {
  Close();
  if (handlers_.on_error) handlers_.on_error(*this, event, error);
}

void ClientSocket::OnStart(std::uint32_t serial) {
  if (serial != serial_ || !active_) return;
  if (!Fire(handlers_.on_lookup)) return;
  const auto address = ResolveHostIPv4(host_);
  if (!address) return Fail(SocketErrorEvent::kLookup, WSAHOST_NOT_FOUND);
  if (!Fire(handlers_.on_connecting)) return;
  if (!socket_.Create() || !socket_.AsyncSelect(window_->hwnd(), NoticeMessage(), FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) ||
      !socket_.Connect(*address, port_)) {
    // LastError is evaluated as an argument, before Fail closes the socket.
    Fail(SocketErrorEvent::kConnect, socket_.LastError());
  }
}

void ClientSocket::OnNotice(WORD event, int error) {
  switch (event) {
    case FD_CONNECT:
      if (error != 0) return Fail(SocketErrorEvent::kConnect, error);
      // Until this is set, the send and receive methods fail without touching the socket.
      connected_ = true;
      Fire(handlers_.on_connect);
      break;
    case FD_READ:
      if (error != 0) return Fail(SocketErrorEvent::kReceive, error);
      Fire(handlers_.on_read);
      break;
    case FD_WRITE:
      Fire(handlers_.on_write);
      break;
    case FD_CLOSE:
      if (error != 0) return Fail(SocketErrorEvent::kDisconnect, error);
      Close();
      Fire(handlers_.on_disconnect);
      break;
    default:
      break;
  }
}

}  // namespace winport
