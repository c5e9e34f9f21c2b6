// What the launcher does with each complete gateway packet (ProcessPacket):
// answers polls and acknowledgement requests, inflates compressed bodies,
// joins packets sent in parts, walks the TR blocks of a reply and delivers
// each to the window that asked for it, and collects file data until a file
// is complete and can be installed.
//
// A processor belongs to one connection and keeps its joining and file state
// (the packet being joined, the new-file flag, the counters of the progress
// display).  It runs on the socket's worker thread: one packet at a time, in
// stream order.  A file's first block may come in parts cut anywhere, also
// inside its size field; the size is read once the joined block holds it.
// The data collected for one download is capped at that size (the request
// table refuses more), and a block that brings more ends the connection.
// The connection's own operations (sending, reporting the close) come
// through Link; everything else through the owner, boxes included: the
// worker never shows one itself.  Every length
// read from a packet is checked against the bytes there: a packet that cannot
// be read ends the connection (event 32), never reads out of bounds.
#ifndef BOOTLINE_GATEWAY_PACKET_PROCESSOR_H_
#define BOOTLINE_GATEWAY_PACKET_PROCESSOR_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "gateway/gateway_owner.h"
#include "gateway/gateway_packet.h"

namespace bootline {

// The debug viewer's line for a packet header that breaks the stream.
std::string HeaderFaultLine(GwHeaderFault fault, int announced_length);

class PacketProcessor {
 public:
  // The connection the packets came from.
  class Link {
   public:
    virtual ~Link() = default;
    virtual int Send(ByteView bytes) = 0;
    // Posts UM_SOCKETEVENT with event 32 (connection closed).
    virtual void ReportClosed() = 0;
  };

  // The largest inflated or joined body.
  static constexpr std::size_t kWorkBufferSize = 65536;

  PacketProcessor(GatewayOwner& owner, Link& link);

  // Handles one complete packet (header and body).  False when the packet
  // ended the connection; event 32 has been reported then.
  bool Process(Bytes packet);

  // A new connection: no packet half joined, the next file block is a first
  // block, no files counted.
  void Reset();

  // Counts of the current download run for the progress display (set by the
  // version steps on the user interface thread).
  void SetFilesToDownload(int count) { files_to_download_ = count; }
  void SetFilesDone(int count) { files_done_ = count; }

 private:
  // The steps of Process.  Each that returns false has ended the connection.
  std::optional<GwHeader> ReadHeader(const Bytes& packet);
  // Answers polls and acknowledgement requests; a NAK ends the connection.
  bool AnswerControl(const GwHeader& header, const Bytes& packet);
  bool InflateBody(const GwHeader& header, Bytes& packet);
  bool Join(Bytes packet, bool file_data);
  // Reads a file's size once its joined block holds it and counts the bytes
  // received for the progress display.
  void CountFileBytes();
  bool HandleJoined(const Bytes& packet);
  bool WalkTrBlocks(const Bytes& packet);
  bool HandleFileData(const Bytes& packet);
  void ShowFileProgress();
  // Logs `line` to the debug viewer, reports the close and returns false.
  bool EndConnection(const std::string& line);
  void LogBytes(winport::DWORD kind, ByteView bytes) const;

  GatewayOwner& owner_;
  Link& link_;
  Bytes frame_buf_;  // the packet being joined; empty between packets
  bool new_file_ = true;
  bool block_starts_file_ = false;  // the block being joined is a file's first
  bool file_size_known_ = false;    // its size field has been read
  std::uint32_t file_size_ = 0;
  std::uint64_t file_bytes_done_ = 0;  // data bytes of the file's finished blocks
  std::uint64_t file_received_ = 0;    // the same with the block being joined
  std::atomic<int> files_to_download_{0};
  std::atomic<int> files_done_{0};
  // The buffer of the last whole packet, taken up again by the next inflate.
  Bytes spare_buffer_;
};

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_PACKET_PROCESSOR_H_
