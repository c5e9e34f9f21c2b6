// TalkwaveCtrl's window and status machine: start-up, the messages of the
// network thread, the three timers, connecting and reconnecting.
#include "radio_messages.h"
#include "resources.h"
#include "talkwave_ctrl.h"
#include "winport/base/debug_output.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace talkwave {

using namespace winport;

namespace {

constexpr UINT kReconnectDelayMs = 5000;
constexpr UINT kLostReconnectDelayMs = 1000;
constexpr UINT kAlivePeriodMs = 2000;
// CloseConnect lets the buffers in the device play out before it reports
// the control paused: a plain wait on winport's clock, since the device plays
// on a thread of its own and needs nothing from this one.
constexpr DWORD kCloseWaitMs = 1000;
// Posted by the control to itself when the server has ended the stream.  The
// network thread is then still inside the UM_RADIO_LOST it sent, so the
// control's end of the connection is closed only once that call has returned.
constexpr UINT kReleaseEndedStream = WM_USER + 30;

struct StateLook {
  UINT icon;
  UINT tooltip;
};

StateLook LookOf(RadioState state) {
  switch (state) {
    case STATE_PAUSED:
      return {IDI_PAUSED, IDS_PAUSED};
    case STATE_CONNECTED:
      return {IDI_CONNECTED, IDS_CONNECTED};
    case STATE_ON_AIR:
      return {IDI_ON_AIR, IDS_ON_AIR};
    case STATE_OFF_AIR:
      break;
  }
  return {IDI_OFF_AIR, IDS_OFF_AIR};
}

}  // namespace

LRESULT TalkwaveCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SIZE:
      status_button_.Place();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kStatusButtonId) OnStatusButton();
      return 0;
    // Drawing and in-place activation have no screen here; the messages are
    // taken and nothing is done.
    case WM_PAINT:
    case WM_ACTIVATE:
    case WM_SHOWWINDOW:
      return 0;
    case UM_RADIO_ERROR:
      ShowError(wParam, lParam);
      return 0;
    case kReleaseEndedStream:
      // Unless a new connection was made meanwhile, or a close is under way.
      if (!client_.has_socket() && !client_.closing()) client_.Close();
      return 0;
    default:
      if (OnStreamMessage(message, wParam, lParam)) return 0;
      return Window::WindowProc(message, wParam, lParam);
  }
}

void TalkwaveCtrl::OnCreate() {
  status_button_.Create(hwnd(), kStatusButtonId);
  status_button_.SetCursor(IDC_HOVER);
  SetState(STATE_OFF_AIR);
  board_.Create(MAKELONG(popupw_, popuph_));
  queue_ = std::make_unique<PcmChunkQueue>();
  client_.Attach(hwnd(), queue_.get(), [this](std::span<const std::uint8_t> fragment) { board_.AppendFragment(fragment); });
  if (!first_instance_) return;

  player_ = std::make_unique<WaveOutPlayer>(*queue_);
  if (!player_->Open()) {
    // No sound device: the control goes on without sound.
    player_.reset();
    queue_->Reset();
  }
  if (connecttoserver_ == 0) {
    SetState(STATE_PAUSED);
  } else if (!ConnectToServer()) {
    SetState(STATE_OFF_AIR);
    reconnect_pending_ = true;
    ArmReconnect(kReconnectDelayMs);
  }
}

void TalkwaveCtrl::OnDestroy() {
  CloseConnect();
  KillTimer(hwnd(), TIMER_ALIVE);
  if (board_shown_) {
    board_.Hide();
    board_shown_ = false;
  }
  board_.Destroy();
}

void TalkwaveCtrl::OnTimer(std::uintptr_t id) {
  switch (id) {
    case TIMER_SILENCE:
      KillTimer(hwnd(), TIMER_SILENCE);
      SetState(STATE_CONNECTED);
      break;
    case TIMER_RECONNECT:
      KillTimer(hwnd(), TIMER_RECONNECT);
      Reconnect();
      break;
    case TIMER_ALIVE:
      CheckAlive();
      break;
    default:
      break;
  }
}

void TalkwaveCtrl::OnStatusButton() {
  if (state_ == STATE_PAUSED) {
    ConnectToServer();
  } else if (state_ == STATE_ON_AIR) {
    CloseConnect();
  }
}

bool TalkwaveCtrl::OnStreamMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case UM_RADIO_VOICE:
    case UM_RADIO_LOST:
    case UM_RADIO_SHOW_BOARD:
    case UM_RADIO_HIDE_BOARD:
    case UM_RADIO_HEARTBEAT:
    case UM_RADIO_SOUND:
      break;
    default:
      return false;
  }
  // What a connection that is being closed still had on its way is dropped:
  // it would otherwise undo the close (a lost connection arms a reconnect).
  if (client_.closing()) return true;
  switch (message) {
    case UM_RADIO_VOICE:
      SetState(STATE_ON_AIR);
      ++alive_;
      KillTimer(hwnd(), TIMER_SILENCE);
      SetTimer(hwnd(), TIMER_SILENCE, static_cast<UINT>(wParam));
      break;
    case UM_RADIO_LOST:
      SetState(STATE_OFF_AIR);
      ArmReconnect(kLostReconnectDelayMs);
      // A stream the server ended has no socket any more; a frame that should
      // not have come leaves the connection open until the reconnect.
      if (!client_.has_socket()) PostMessage(hwnd(), kReleaseEndedStream);
      break;
    case UM_RADIO_SHOW_BOARD:
      board_.Show();
      board_shown_ = true;
      break;
    case UM_RADIO_HIDE_BOARD:
      board_.Clear();
      board_.Hide();
      board_shown_ = false;
      break;
    case UM_RADIO_HEARTBEAT:
      ++alive_;
      break;
    case UM_RADIO_SOUND:
      OutputDebugString(wParam != 0 ? "SOUND ON" : "SOUND OFF");
      if (player_ && wParam != 0) player_->Start();
      if (player_ && wParam == 0) player_->Stop();
      break;
  }
  return true;
}

void TalkwaveCtrl::ShowError(WPARAM wParam, LPARAM lParam) {
  std::string text;
  if (wParam == 1) {
    text = "Recieved bad audio packet";
  } else if (wParam == 3) {
    text = "m_pCtrl doesn't exists";
  } else {
    text = Format("Default message: %d, %d", static_cast<int>(wParam), static_cast<int>(lParam));
  }
  MessageBox(hwnd(), text, "Error", MB_OK);
}

HRESULT TalkwaveCtrl::connect(std::string_view host, USHORT port) {
  put_serverHost(host);
  server_port_ = port;
  // Without its window the control could not hear its own stream.
  if (hwnd() == 0) return S_FALSE;
  return ConnectToServer() ? S_OK : S_FALSE;
}

HRESULT TalkwaveCtrl::disconnect() {
  client_.Close();
  SetState(STATE_PAUSED);
  return S_OK;
}

HRESULT TalkwaveCtrl::CloseConnect() {
  if (hwnd() != 0) {
    KillTimer(hwnd(), TIMER_SILENCE);
    KillTimer(hwnd(), TIMER_RECONNECT);
    KillTimer(hwnd(), TIMER_ALIVE);
  }
  client_.Close();
  if (player_) player_->Stop();
  Sleep(kCloseWaitMs);
  SetState(STATE_PAUSED);
  return S_OK;
}

bool TalkwaveCtrl::ConnectToServer() {
  client_.Close();
  if (!client_.CreateSocket() || !client_.Connect(server_host_, server_port_)) {
    client_.Close();
    return false;
  }
  // A control that is connected again has no reconnect waiting.
  reconnect_pending_ = false;
  if (player_) player_->Start();
  SetState(STATE_CONNECTED);
  SetTimer(hwnd(), TIMER_ALIVE, kAlivePeriodMs);
  return true;
}

void TalkwaveCtrl::Reconnect() {
  client_.Close();
  if (player_) player_->Stop();
  if (ConnectToServer()) return;
  SetState(STATE_OFF_AIR);
  ArmReconnect(kReconnectDelayMs);
}

void TalkwaveCtrl::CheckAlive() {
  if (alive_ > 0) {
    alive_ = 0;
    if (state_ == STATE_OFF_AIR) SetState(STATE_CONNECTED);
    return;
  }
  SetState(STATE_OFF_AIR);
  if (client_.has_socket() || reconnect_pending_) return;
  ArmReconnect(kReconnectDelayMs);
  reconnect_pending_ = true;
}

void TalkwaveCtrl::ArmReconnect(UINT delay_ms) { SetTimer(hwnd(), TIMER_RECONNECT, delay_ms); }

void TalkwaveCtrl::SetState(RadioState state) {
  state_ = state;
  const StateLook look = LookOf(state);
  status_button_.SetIcons(look.icon);
  status_button_.SetTooltipText(look.tooltip, true);
}

}  // namespace talkwave
