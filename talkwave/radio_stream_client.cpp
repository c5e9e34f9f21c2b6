/*
 * Turns received bytes into actions: OnRead feeds them to the frame reader, which calls
 * HandleFrame for the frames it cuts out, and HandleFrame queues voice, passes on board data or
 * notifies the control window. Attach must come before the first connection, since the handlers
 * read what it sets.
 */
#include "radio_stream_client.h"

#include "frame_parser.h"
#include "radio_messages.h"
#include "voice_decoder.h"
#include "winport/ui/window.h"

namespace talkwave {

using namespace winport;

namespace {

// The parameters the messages have always carried.
constexpr WPARAM kShowBoardParam = 100;
constexpr WPARAM kHideBoardParam = 200;

}  // namespace

// Closes while the queue pointer, board handler and reader still exist; the base destructor runs
// after they are gone.
RadioStreamClient::~RadioStreamClient() { Close(); }

void RadioStreamClient::Attach(HWND control_window, PcmChunkQueue* queue, BoardFragmentHandler board) {
  set_owner_window(control_window);
  queue_ = queue;
  board_ = std::move(board);
}

// A new connection starts at a frame boundary, so nothing of the previous stream may remain in the
// reader.
void RadioStreamClient::OnSocketCreated() { reader_.Reset(); }

void RadioStreamClient::OnRead(int) {
  const std::size_t n = Receive(receive_buffer_);
  if (n == 0) return;
  const bool in_step =
      reader_.Feed(std::span(receive_buffer_).first(n), [this](std::span<const std::uint8_t> frame) { HandleFrame(frame); });
  // A broken stream is ended here, as the server ends one.
  if (!in_step) Lose();
}

void RadioStreamClient::OnClose(int error) {
  winport::EventSocket::OnClose(error);
  Lose();
}

void RadioStreamClient::Lose() {
  // Closed before the control hears of it, so the control never sees a
  // lost connection that still has its socket.
  Close();
  Notify(UM_RADIO_LOST, 0, 0);
}

void RadioStreamClient::HandleFrame(std::span<const std::uint8_t> frame) {
  using Kind = FrameAction::Kind;
  const FrameAction action = ParseFrame(frame);
  switch (action.kind) {
    case Kind::kSound:
      Notify(UM_RADIO_SOUND, action.parameter, 0);
      break;
    case Kind::kShowBoard:
      Notify(UM_RADIO_SHOW_BOARD, kShowBoardParam, kShowBoardParam);
      break;
    case Kind::kHideBoard:
      Notify(UM_RADIO_HIDE_BOARD, kHideBoardParam, kHideBoardParam);
      break;
    case Kind::kHeartbeat:
      Notify(UM_RADIO_HEARTBEAT, 0, 0);
      break;
    case Kind::kBoardFragment:
      if (board_) board_(action.payload);
      break;
    case Kind::kVoice: {
      const PcmBlock pcm = DecodeVoiceBlock(action.payload.first<kVoicePayloadSize>());
      // Queued before the message below, so the control finds the block when it is told. A full
      // queue drops the block, yet the message is still sent.
      if (queue_ != nullptr) queue_->Push(PcmBytes(pcm));
      Notify(UM_RADIO_VOICE, kSilenceTimeoutMs, 0);
      break;
    }
    case Kind::kLost:
      // Tells the control without closing the socket, unlike Lose.
      Notify(UM_RADIO_LOST, 0, 0);
      break;
    case Kind::kDropped:
      break;
  }
}

void RadioStreamClient::Notify(UINT message, WPARAM wParam, LPARAM lParam) {
  // SendMessage returns after the control has handled the message, so the network thread waits
  // here.
  if (owner_window() != 0) SendMessage(owner_window(), message, wParam, lParam);
}

}  // namespace talkwave
