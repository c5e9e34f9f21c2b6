// broadcast-sim: a broadcast server on 127.0.0.1 for the voice-broadcast
// control.  It sends a voice block every half second (a melody encoded with
// Speex) and a heartbeat every second to everyone connected, and can break
// the stream on purpose at a given block:
//
//   broadcast-sim [--port N] [--blocks N] [--stall-at N [--stall-ms MS]]
//                 [--cut-at N] [--garbage-at N] [--close-at N] [--board]
//
//   --port       port to listen on (default 0: a free one, printed)
//   --blocks     stop after this many voice blocks (default: run until killed)
//   --stall-at   send nothing for --stall-ms (default 5000) before block N
//   --cut-at     send block N in two halves, 3 s apart
//   --garbage-at send a frame with a length the client must skip before block N
//   --close-at   close every connection before block N (listeners reconnect)
//   --board      show the board at the start, draw one shape of every kind
//                on it (one with each voice block), and hide it at the end
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "board_records.h"
#include "broadcast_frames.h"
#include "broadcast_server.h"
#include "voice_source.h"
#include "winport/os/clock.h"

namespace {

using broadcast_sim::BroadcastServer;

struct Options {
  int port = 0;
  long blocks = 0;
  long stall_at = -1;
  long stall_ms = 5000;
  long cut_at = -1;
  long garbage_at = -1;
  long close_at = -1;
  bool board = false;
};

constexpr winport::DWORD kBlockMs = 500;
constexpr winport::DWORD kCutPauseMs = 3000;
// Board messages go out in fragments of this many bytes, so a picture takes
// several.
constexpr std::size_t kBoardChunk = 400;

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--board") {
      options.board = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const long value = std::strtol(argv[++i], nullptr, 10);
    if (name == "--port") {
      options.port = static_cast<int>(value);
    } else if (name == "--blocks") {
      options.blocks = value;
    } else if (name == "--stall-at") {
      options.stall_at = value;
    } else if (name == "--stall-ms") {
      options.stall_ms = value;
    } else if (name == "--cut-at") {
      options.cut_at = value;
    } else if (name == "--garbage-at") {
      options.garbage_at = value;
    } else if (name == "--close-at") {
      options.close_at = value;
    } else {
      return std::nullopt;
    }
  }
  if (options.port < 0 || options.port > 65535) return std::nullopt;
  return options;
}

void SendBlock(BroadcastServer& server, const std::vector<std::uint8_t>& frame, bool cut) {
  if (!cut) {
    server.Send(frame);
    return;
  }
  const std::size_t half = frame.size() / 2;
  server.Send(std::span(frame).first(half));
  std::printf("block cut: %zu of %zu bytes sent, the rest follows in %u ms\n", half, frame.size(), kCutPauseMs);
  winport::Sleep(kCutPauseMs);
  server.Send(std::span(frame).subspan(half));
}

void SendBoardShape(BroadcastServer& server, const broadcast_sim::BoardShape& shape, std::uint32_t id) {
  for (const std::string& fragment :
       broadcast_sim::SplitBoardMessage(broadcast_sim::EncodeBoardShape(shape), id, kBoardChunk)) {
    server.Send(broadcast_sim::BoardFrame(std::vector<std::uint8_t>(fragment.begin(), fragment.end())));
  }
  std::printf("board shape of class %u sent\n", shape.tag);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: broadcast-sim [--port N] [--blocks N] [--stall-at N [--stall-ms MS]] [--cut-at N]\n"
                 "                     [--garbage-at N] [--close-at N] [--board]\n");
    return 2;
  }
  BroadcastServer server(static_cast<std::uint16_t>(options->port));
  if (!server.ok()) {
    std::fprintf(stderr, "broadcast-sim: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("broadcasting on 127.0.0.1:%u\n", server.port());
  std::fflush(stdout);

  broadcast_sim::VoiceSource voice;
  if (options->board) server.Send(broadcast_sim::ShowBoardFrame());
  const std::vector<broadcast_sim::BoardShape> board = broadcast_sim::SampleBoard();
  for (long block = 0; options->blocks == 0 || block < options->blocks; ++block) {
    if (options->board && block < static_cast<long>(board.size())) {
      SendBoardShape(server, board[static_cast<std::size_t>(block)], static_cast<std::uint32_t>(block + 1));
    }
    if (block == options->stall_at) {
      std::printf("stalling for %ld ms\n", options->stall_ms);
      winport::Sleep(static_cast<winport::DWORD>(options->stall_ms));
    }
    if (block == options->garbage_at) {
      broadcast_sim::FrameFields garbage;
      garbage.type = broadcast_sim::kTypeVoice;
      garbage.trailing_bytes = 5000;  // longer than any frame the client takes
      server.Send(broadcast_sim::EncodeFrame(garbage));
      std::printf("garbage length sent\n");
    }
    if (block == options->close_at) {
      server.CloseClients();
      std::printf("connections closed\n");
    }
    SendBlock(server, broadcast_sim::VoiceFrame(voice.NextBlock()), block == options->cut_at);
    if (block % 2 == 1) server.Send(broadcast_sim::HeartbeatFrame());
    std::fflush(stdout);
    winport::Sleep(kBlockMs);
  }
  if (options->board) server.Send(broadcast_sim::HideBoardFrame());
  return 0;
}
