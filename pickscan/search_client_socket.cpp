// The search client's socket events: the login and greeting, stage changes,
// failures and the received frames.
#include "pickscan/search_common.h"
#include "search_client.h"

namespace pickscan {

using winport::LPARAM;

void TVLSearchClient::SockConnect() {
  if (AtGatewayStage()) {
    SendPacket(EncodeLogin(FullUsername(), password_, client_number_));
    retries_left_ = 2;
    return;
  }
  SendPacket(EncodeHello(FullUsername()));
  DoReply(UM_SEARCH_CONNECTED, 0, 0);
  Refresh();
}

void TVLSearchClient::SockConnecting() {
  if (!AtGatewayStage()) DoReply(UM_SEARCH_CONNECTING, 0, 0);
}

void TVLSearchClient::SockLookup() {
  if (!AtGatewayStage()) DoReply(UM_SEARCH_LOOKUP, 0, 0);
}

void TVLSearchClient::SockWrite() {
  if (!AtGatewayStage()) DoReply(UM_SEARCH_WRITE, 0, 0);
}

void TVLSearchClient::SockDisconnect() {
  // The caller decides whether to connect again.
  active_ = false;
  if (!AtGatewayStage()) DoReply(UM_SEARCH_DISCONNECTED, 0, 0);
}

void TVLSearchClient::SockError(winport::SocketErrorEvent event, int error_code) {
  active_ = false;
  const auto event_number = static_cast<std::int8_t>(event);
  if (AtGatewayStage()) {
    // Host 1 failed: try host 2.  Host 2 failed: another round while retries last.
    if (host_index_ == 0) {
      DoConnect(0, 0, false);
    } else if (retries_left_ > 0) {
      --retries_left_;
      DoConnect(0, 0, false);
    } else {
      DoReply(UM_SEARCH_GIVEUP, SignedParam(event_number), error_code);
    }
    return;
  }
  CloseSocket();
  DoReply(UM_SEARCH_ERROR, SignedParam(event_number), error_code);
  Reconnect();
}

void TVLSearchClient::SockRead() {
  // One byte of the buffer stays unused, as the original read at most 8191.
  const int received = socket_.ReceiveBuf(receive_buffer_.data(), static_cast<int>(receive_buffer_.size()) - 1);
  if (received <= 0) return;
  const std::uint32_t serial = connection_serial_;
  for (int at = 0; at < received; ++at) {
    const auto frame = frame_.Push(receive_buffer_[static_cast<std::size_t>(at)]);
    if (!frame) continue;
    HandleFrame(*frame);
    // After a redirect (or a window that reconnected while handling a result)
    // the rest of this read belongs to a connection that is gone.
    if (serial != connection_serial_) return;
  }
}

void TVLSearchClient::HandleFrame(Bytes frame) {
  const auto header = DecodeHeader(frame);
  if (!header) return;
  if (header->type == PT_SEARCH_REDIRECT) {
    HandleRedirect(frame);
  } else if (header->type == PT_SEARCH_RESULT) {
    if (const auto result = DecodeResult(frame)) {
      router_.Route(*result, conditions_, [this](winport::HWND window, Bytes data) {
        DoMessage(window, UM_SEARCH_RESULT, data.size(), reinterpret_cast<LPARAM>(data.data()));
      });
    }
  }
}

void TVLSearchClient::HandleRedirect(Bytes frame) {
  const auto redirect = DecodeRedirect(frame);
  if (!redirect) return;
  CloseSocket();
  if (redirect->host.empty() || redirect->port < 1 || redirect->port > 65535) {
    // A gateway that names no usable server has failed like any other: the
    // retries its login refilled stay, and the other host is tried.
    SockError(winport::SocketErrorEvent::kGeneral, 0);
    return;
  }
  socket_.set_host(redirect->host);
  socket_.set_port(static_cast<std::uint16_t>(redirect->port));
  OpenSocket();
}

}  // namespace pickscan
