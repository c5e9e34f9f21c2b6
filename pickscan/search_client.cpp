/*
 * Runs one search connection for the whole process and tells the listed windows about it. Commands
 * enter through Perform and are sorted out in DoExecute, which turns an exception into a message
 * and a result of 0; socket events enter through the handlers that SetupInternal binds. The window
 * list decides who gets messages and when the connection may close, while the condition list
 * remembers who follows which code, so that Refresh can register the codes again.
 */
#include "search_client.h"

#include <algorithm>
#include <vector>

#include "command_error.h"
#include "pickscan/search_common.h"
#include "winport/ui/window.h"

namespace pickscan {

using winport::HWND;
using winport::LPARAM;
using winport::WPARAM;

TVLSearchClient* TVLSearchClient::FSearchClient = nullptr;

namespace {

HWND HandleOf(std::intptr_t data) { return static_cast<HWND>(data); }

}  // namespace

// When loading the settings or constructing the client throws, FSearchClient stays null, so the
// caller gets null and a later call tries again.
TVLSearchClient* TVLSearchClient::CreateInstance() {
  if (FSearchClient == nullptr) {
    try {
      FSearchClient = new TVLSearchClient(LoadSearchSettings());
    } catch (...) {
      return nullptr;
    }
  }
  return FSearchClient;
}

void TVLSearchClient::DestroyInstance() {
  delete FSearchClient;
  FSearchClient = nullptr;
}

TVLSearchClient::TVLSearchClient(SearchSettings settings) : settings_(std::move(settings)) {
  SetupInternal();
}

TVLSearchClient::~TVLSearchClient() = default;

void TVLSearchClient::SetupInternal() {
  socket_.set_port(settings_.gateway_port);
  // The handlers hold this client's address, so the client must not be moved or copied once they
  // are set.
  socket_.SetHandlers({
      .on_lookup = [this](winport::ClientSocket&) { SockLookup(); },
      .on_connecting = [this](winport::ClientSocket&) { SockConnecting(); },
      .on_connect = [this](winport::ClientSocket&) { SockConnect(); },
      .on_disconnect = [this](winport::ClientSocket&) { SockDisconnect(); },
      .on_read = [this](winport::ClientSocket&) { SockRead(); },
      .on_write = [this](winport::ClientSocket&) { SockWrite(); },
      .on_error = [this](winport::ClientSocket&, winport::SocketErrorEvent event, int code) {
        SockError(event, code);
      },
  });
  frame_.Reset();
}

std::int32_t TVLSearchClient::Perform(std::int32_t command, std::int32_t length, std::intptr_t data) {
  return DoExecute(command, length, data);
}

std::int32_t TVLSearchClient::DoExecute(std::int32_t command, std::int32_t length, std::intptr_t data) {
  try {
    switch (command) {
      case SC_REG_HANDLE:
        return DoRegHandle(HandleOf(data), true);
      case SC_UNREG_HANDLE:
        return DoRegHandle(HandleOf(data), false);
      case SC_USERNAME:
        return DoUsername(length, data);
      case SC_PASSWORD:
        return DoPassword(length, data);
      case SC_CONNECT:
        return DoConnect(length, data, false);
      case SC_DISCONNECT:
        return DoDisconnect(HandleOf(data));
      case SC_CONNECTED:
        return DoConnected();
      case SC_SEND_PACKET:
        return DoSendPacket(length, data);
      case SC_REGIST:
        return DoRegist(length, data, ConditionKind::kRegister);
      case SC_UNREGIST:
        return DoRegist(length, data, ConditionKind::kUnregister);
      case SC_RECONNECT:
        return Reconnect();
      case SC_RAISE_ERROR:
        // Takes the same path as a real socket error, with code 0.
        SockError(winport::SocketErrorEvent::kGeneral, 0);
        return kResultOk;
      default:
        return DoUnknown(command);
    }
  } catch (...) {
    const std::string text = CommandErrorText(std::current_exception());
    // The windows get a pointer into a local string. SendMessage returns only after the window has
    // handled the message, so the text lives long enough, but a window that wants to keep it must
    // copy it.
    DoReply(UM_SEARCH_EXCEPTION, text.size(), reinterpret_cast<LPARAM>(text.c_str()));
    return kResultRaised;
  }
}

int TVLSearchClient::DoReply(winport::UINT message, WPARAM wParam, LPARAM lParam) {
  // A window may leave the list while it handles the message, so the list is
  // walked from a copy.
  const std::vector<HWND> windows(windows_.begin(), windows_.end());
  for (HWND window : windows) DoMessage(window, message, wParam, lParam);
  return kResultOk;
}

winport::LRESULT TVLSearchClient::DoMessage(HWND window, winport::UINT message, WPARAM wParam, LPARAM lParam) {
  // Posting the empty message WM_NULL tests the handle first: it fails for a window that no longer
  // exists, and the real message is then not sent.
  if (!winport::PostMessage(window, winport::WM_NULL)) return -1;
  return winport::SendMessage(window, message, wParam, lParam);
}

int TVLSearchClient::DoRegHandle(HWND window, bool add) {
  if (add) {
    // Keeps each window in the list once; a duplicate would get every message twice and stay
    // listed after one removal.
    if (windows_.IndexOf(window) >= 0) return kResultAlready;
    windows_.Add(window);
    return kResultOk;
  }
  return windows_.Remove(window) >= 0 ? kResultOk : kResultNotListed;
}

namespace {

// Stores `length` bytes of `data` as a user name or password; `refusal` when
// the length is outside 0..27 or there are no bytes to read.
int StoreText(std::int32_t length, std::intptr_t data, std::string& into, int refusal) {
  constexpr std::int32_t kMaxText = 27;
  // A refused call leaves the stored text as it was; a length of 0 empties it.
  if (length < 0 || length > kMaxText || (length > 0 && data == 0)) return refusal;
  into.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  return kResultOk;
}

}  // namespace

int TVLSearchClient::DoUsername(std::int32_t length, std::intptr_t data) {
  return StoreText(length, data, username_, kResultBadUsername);
}

int TVLSearchClient::DoPassword(std::int32_t length, std::intptr_t data) {
  return StoreText(length, data, password_, kResultBadPassword);
}

int TVLSearchClient::DoConnect(std::int32_t retries, std::intptr_t /*data*/, bool forced) {
  {
    // Testing and setting active_ under one lock keeps two callers of DoConnect from both finding
    // it false and both opening the socket.
    winport::CriticalSection::Lock hold(lock_);
    if (forced) {
      host_index_ = 0;
      CloseSocket();
      socket_.set_port(settings_.gateway_port);
    } else if (active_) {
      return kResultAlready;
    }
    active_ = true;
  }
  // Zero keeps the retries that are left, and a negative count means none.
  if (retries != 0) retries_left_ = std::max(retries, 0);
  // The index moves before use, so successive connects alternate between the two gateways. A
  // forced connect has just set it to 0 and so always goes to (0 + 1) % 2 = 1.
  host_index_ = (host_index_ + 1) % 2;
  socket_.set_host(settings_.GatewayHost(host_index_));
  OpenSocket();
  return kResultOk;
}

int TVLSearchClient::Reconnect() {
  DoConnect(2, 0, true);
  return kResultOk;
}

// Works from the condition list, so the windows need not register again themselves.
void TVLSearchClient::Refresh() {
  for (int index = 0; index < conditions_.Count(); ++index) {
    if (conditions_[index].GetReqMarketType() != 0) SendCondition(conditions_[index].code(), ConditionKind::kRegister);
  }
}

int TVLSearchClient::DoDisconnect(HWND window) {
  // With windows A and B listed, A's disconnect only takes A off the list; B's then finds nobody
  // else and closes the connection. A window that is not listed cannot close it while others are.
  const bool others_remain =
      std::any_of(windows_.begin(), windows_.end(), [window](HWND listed) { return listed != window; });
  if (!others_remain) {
    CloseSocket();
    active_ = false;
  }
  // Removal comes after the close, so the leaving window is still listed for anything reported
  // while the socket closes.
  windows_.Remove(window);
  return kResultOk;
}

int TVLSearchClient::DoConnected() const { return socket_.connected() ? 1 : 0; }

int TVLSearchClient::DoSendPacket(std::int32_t length, std::intptr_t data) {
  if (length < 0 || (length > 0 && data == 0)) return kResultFailed;
  // The socket takes every byte: what it cannot send now it holds and sends
  // in order once it can.
  if (!socket_.SendAll(reinterpret_cast<const void*>(data), static_cast<std::size_t>(length))) return kResultFailed;
  return length;
}

int TVLSearchClient::DoRegist(std::int32_t length, std::intptr_t record, ConditionKind kind) {
  if (record == 0 || length < 0) return kResultNoRecord;
  const auto registration = DecodeRegistration(
      Bytes(reinterpret_cast<const std::uint8_t*>(record), static_cast<std::size_t>(length)));
  if (!registration) return kResultNoRecord;
  if (kind == ConditionKind::kRegister) {
    // The list changes before the server is told, and a registration is sent each time, even when
    // other windows already follow the code.
    conditions_.Regist(registration->code, registration->window, registration->market);
  } else {
    conditions_.Unregist(registration->code, registration->window, registration->market);
    // The server keeps sending while any window, of any market, follows the
    // code.  Only this code's entry counts: code 0 is a code like any other.
    const int index = conditions_.CodeOf(registration->code);
    if (index >= 0 && conditions_[index].IsExists(kAnyMarket)) return kResultOk;
  }
  SendCondition(registration->code, kind);
  return kResultOk;
}

// The command still counts as done; only the message tells the windows that it was not recognised.
int TVLSearchClient::DoUnknown(std::int32_t command) {
  DoReply(UM_SEARCH_UNKNOWN, SignedParam(command), 0);
  return kResultOk;
}

void TVLSearchClient::SendCondition(std::int32_t code, ConditionKind kind) {
  SendPacket(EncodeCondition(code, kind));
}

void TVLSearchClient::OpenSocket() {
  socket_.Close();
  // Resetting after the old socket is closed keeps half a frame from being joined to the new
  // connection's bytes.
  frame_.Reset();
  // The number changes on closing as well as on opening, so a forced connect raises it twice; only
  // a difference from an earlier value means something, not its size.
  ++connection_serial_;
  socket_.Open();
}

void TVLSearchClient::CloseSocket() {
  socket_.Close();
  ++connection_serial_;
}

}  // namespace pickscan
