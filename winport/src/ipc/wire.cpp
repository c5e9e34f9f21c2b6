/*
 * Turns requests and answers into little-endian bytes and carries them over a stream as
 * length-prefixed frames. Request and Reply build bodies, WriteFrame and ReadFrame move them, and
 * ReadAnswer takes an answer's body apart again.
 */
#include "ipc/wire.h"

#include "winport/os/stream_io.h"

namespace winport::internal {

void PutBlock(ByteWriter& out, std::string_view bytes) {
  out.U32LE(static_cast<std::uint32_t>(bytes.size()));
  out.Bytes(bytes);
}

std::string_view GetBlock(ByteReader& in) { return in.Bytes(in.U32LE()); }

bool WriteFrame(int fd, std::string_view body) {
  ByteWriter frame;
  // A frame is itself a block, so length and body go out in one WriteAll.
  PutBlock(frame, body);
  return WriteAll(fd, frame.bytes());
}

std::optional<std::string> ReadFrame(int fd) {
  char header[4];
  if (!ReadAll(fd, header, sizeof header)) return std::nullopt;
  const std::uint32_t size = little_endian::Load32(ByteView(header, sizeof header), 0);
  // Checked before the body is allocated, so a wrong length cannot claim up to 4 GB.
  if (size > kMaxFrame) return std::nullopt;
  std::string body(size, '\0');
  if (!ReadAll(fd, body.data(), size)) return std::nullopt;
  return body;
}

std::string Reply(bool ok, std::uint64_t value) {
  ByteWriter out;
  out.U8(ok ? 1 : 0);
  out.U64LE(value);
  return std::move(out).bytes();
}

std::string Request(Kind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ByteWriter out;
  out.U8(static_cast<std::uint8_t>(kind));
  out.U32LE(hwnd);
  out.U32LE(message);
  out.U64LE(wParam);
  out.U64LE(static_cast<std::uint64_t>(lParam));
  return std::move(out).bytes();
}

std::optional<Answer> ReadAnswer(std::string_view frame) {
  ByteReader in{ByteView(frame)};
  Answer answer;
  answer.ok = in.U8() != 0;
  answer.value = in.U64LE();
  // An answer is 1 + 8 bytes; a frame with more after them is refused.
  if (!in.AtEnd()) return std::nullopt;
  return answer;
}

}  // namespace winport::internal
