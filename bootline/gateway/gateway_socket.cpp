#include "gateway/gateway_socket.h"

#include <vector>

#include "winport/os/clock.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

using namespace winport;

namespace {

// The private message that carries the socket's notices to NotifyWindow.
constexpr UINT kSocketNotice = WM_USER + 1;
constexpr long kAllNotices = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

}  // namespace

// The hidden window on the user interface thread that receives the socket's
// notices and hands them to its CTcp.
class CTcp::NotifyWindow : public Window {
 public:
  explicit NotifyWindow(CTcp& tcp) : tcp_(tcp) {}
  ~NotifyWindow() override {
    if (hwnd() != 0) DestroyWindow(hwnd());
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kSocketNotice) {
      tcp_.OnNotice(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }

 private:
  CTcp& tcp_;
};

CTcp::CTcp(GatewayOwner& owner) : owner_(owner), processor_(owner, *this) {}

CTcp::~CTcp() {
  socket_.Close();
  StopWorker(false);
}

void CTcp::SetServer(std::string host, int port) {
  host_ = std::move(host);
  port_ = port;
}

void CTcp::PostSocketEvent(WORD event, WORD error) const {
  PostMessage(owner_.LoginWindow(), UM_SOCKETEVENT, 0, static_cast<LPARAM>(MAKELONG(event, error)));
}

void CTcp::ReportClosed() { PostSocketEvent(kSocketClosed, 0); }

int CTcp::CreateSocket() {
  if (!notify_window_) {
    notify_window_ = std::make_unique<NotifyWindow>(*this);
    notify_window_->Create("CTcp", "", 0, RECT{});
  }
  if (!socket_.Create() || !socket_.AsyncSelect(notify_window_->hwnd(), kSocketNotice, kAllNotices)) {
    last_error_ = socket_.LastError();
    PostSocketEvent(kSocketConnectFailed, static_cast<WORD>(last_error_.load()));
    return 0;
  }
  return 1;
}

void CTcp::ResetConnectionState() {
  framer_.Reset();
  processor_.Reset();
  std::lock_guard lock(list_mutex_);
  packet_list_.clear();
  discard_ = false;
}

int CTcp::ConnectServer() {
  owner_.DebugLink().Log(
      Format(u8"서버[IP=%s, Port=%d]로 소켓 접속중...", host_.c_str(), port_));
  ResetConnectionState();
  if (!socket_.Connect(host_, static_cast<std::uint16_t>(port_))) {
    last_error_ = socket_.LastError();
    PostSocketEvent(kSocketConnectFailed, static_cast<WORD>(last_error_.load()));
    return 0;
  }
  return 1;
}

int CTcp::Send(ByteView bytes) {
  // The rest of an earlier packet goes first; until it has gone the socket is
  // as good as blocked.  Both threads may send: SendAll takes a packet whole,
  // so two packets never interleave.
  if (socket_.PendingSendBytes() > 0) return 0;
  if (!socket_.SendAll(bytes.data(), bytes.size())) {
    last_error_ = socket_.LastError();
    return last_error_ == WSAEHOSTUNREACH ? 0 : -1;
  }
  return static_cast<int>(bytes.size());
}

void CTcp::OnNotice(WORD event, WORD error) {
  switch (event) {
    case FD_READ:
      OnReceive();
      break;
    case FD_WRITE:
      OnSend();
      break;
    case FD_CONNECT:
      OnConnect(error);
      break;
    case FD_CLOSE:
      OnClose();
      break;
    default:
      break;
  }
}

void CTcp::OnReceive() {
  const std::span<std::uint8_t> space = framer_.FreeSpace();
  if (space.empty()) return;  // the stream broke; the window is closing us
  const int n = socket_.Receive(space.data(), static_cast<int>(space.size()));
  if (n == 0) return;
  if (n == SOCKET_ERROR) {
    const int error = socket_.LastError();
    if (error == WSAEWOULDBLOCK) return;
    last_error_ = error;
    PostSocketEvent(kSocketClosed, static_cast<WORD>(error));
    owner_.DebugLink().Log(Format(" select ...SOCKET_ERROR...ERRORCODE=[%d]", error));
    return;
  }
  std::vector<Bytes> packets;
  const std::optional<PacketFramer::Fault> fault = framer_.Commit(static_cast<std::size_t>(n), packets);
  if (!packets.empty()) {
    {
      std::lock_guard lock(list_mutex_);
      if (!discard_) {
        for (Bytes& packet : packets) packet_list_.push_back(std::move(packet));
      }
    }
    list_changed_.notify_all();
  }
  if (fault) {
    owner_.DebugLink().Log(HeaderFaultLine(fault->reason, fault->announced_length));
    ReportClosed();
  }
}

void CTcp::OnSend() {
  // FD_WRITE comes once SendAll holds nothing more.
  PostSocketEvent(kSocketSendReady, 0);
}

void CTcp::OnConnect(WORD error) {
  last_error_ = error;
  StartWorker();
  PostSocketEvent(kSocketConnected, error);
}

void CTcp::OnClose() {
  // What arrived before the close is handled before the window hears of it.
  StopWorker(true);
  PostSocketEvent(kSocketClosed, 0);
}

void CTcp::CloseSocket() {
  socket_.Close();  // drops what SendAll still held
  // A pause for the system to finish the close.  Sleep reads winport's
  // clock, so under a test's manual clock it costs no real time.
  Sleep(200);
  StopWorker(false);
  owner_.ClearHello0Sent();
  ResetConnectionState();
}

void CTcp::StartWorker() {
  if (worker_.joinable()) return;
  {
    std::lock_guard lock(list_mutex_);
    stop_ = false;
    drain_ = false;
  }
  worker_.Start([this] { PacketThread(); });
}

void CTcp::PacketThread() {
  for (;;) {
    Bytes packet;
    {
      std::unique_lock lock(list_mutex_);
      list_changed_.wait(lock, [this] { return stop_ || drain_ || !packet_list_.empty(); });
      if (stop_ || packet_list_.empty()) break;
      packet = std::move(packet_list_.front());
      packet_list_.pop_front();
    }
    if (!processor_.Process(std::move(packet))) {
      std::lock_guard lock(list_mutex_);
      packet_list_.clear();
      discard_ = true;
    }
  }
}

void CTcp::StopWorker(bool drain) {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(list_mutex_);
    if (drain) {
      drain_ = true;
    } else {
      stop_ = true;
    }
  }
  list_changed_.notify_all();
  // The worker may be inside a SendMessage to a window of this thread; Join
  // answers it, or the two threads would wait for each other.
  worker_.Join();
}

}  // namespace bootline
