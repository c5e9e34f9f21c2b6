// The client side of the broadcast stream.
//
// On its network thread the client cuts the received bytes into frames and
// acts on each: a voice block is decoded and queued for playback and
// announced with UM_RADIO_VOICE; sound on/off, board show/hide and heartbeat
// frames become the matching UM_RADIO_* messages; board data goes to the
// board as one fragment; a frame that should never come makes the control
// reconnect (UM_RADIO_LOST), as does the end of the connection, or a frame
// length no frame of the stream has (the client closes the connection then).  Messages go
// to the control window with SendMessage; the client never sends anything to
// the server.
//
// The control attaches its window, queue and board once, before the first
// connection; after that only the network thread reads them.
#ifndef TALKWAVE_RADIO_STREAM_CLIENT_H_
#define TALKWAVE_RADIO_STREAM_CLIENT_H_

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "frame_reader.h"
#include "pcm_chunk_queue.h"
#include "winport/net/event_socket.h"

namespace talkwave {

class RadioStreamClient final : public winport::EventSocket {
 public:
  // Takes one board fragment; called on the network thread.
  using BoardFragmentHandler = std::function<void(std::span<const std::uint8_t> fragment)>;

  RadioStreamClient() = default;
  ~RadioStreamClient() override;

  void Attach(winport::HWND control_window, PcmChunkQueue* queue, BoardFragmentHandler board);

 private:
  void OnRead(int error) override;
  void OnClose(int error) override;
  void OnSocketCreated() override;

  void HandleFrame(std::span<const std::uint8_t> frame);
  // Ends the connection and tells the control, which reconnects.
  void Lose();
  void Notify(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam);

  PcmChunkQueue* queue_ = nullptr;
  BoardFragmentHandler board_;
  FrameReader reader_;
  std::array<std::uint8_t, 16384> receive_buffer_{};
};

}  // namespace talkwave

#endif  // TALKWAVE_RADIO_STREAM_CLIENT_H_
