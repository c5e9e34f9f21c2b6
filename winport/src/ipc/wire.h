// The requests between the programs that share their windows and their
// answers (internal to winport).
//
// Each request is one connection: a frame (32-bit length, then the body)
// answered by one frame.  A request body is its kind (8 bits), the window
// (32), the message (32), wParam and lParam (64 each), then what the kind
// adds; an answer is ok (8 bits) and a value (64).  Numbers are little-endian.
#ifndef WINPORT_SRC_WIRE_H_
#define WINPORT_SRC_WIRE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "winport/base/bytes.h"
#include "winport/base/types.h"

namespace winport::internal {

constexpr std::uint32_t kMaxFrame = 64u << 20;

enum class Kind : std::uint8_t { kFind = 1, kExists, kPost, kSend };

struct Answer {
  bool ok = false;
  std::uint64_t value = 0;
};

// A block: its 32-bit length, then its bytes.
void PutBlock(ByteWriter& out, std::string_view bytes);
std::string_view GetBlock(ByteReader& in);

bool WriteFrame(int fd, std::string_view body);
// Nothing when the stream fails or the frame is larger than kMaxFrame.
std::optional<std::string> ReadFrame(int fd);

std::string Request(Kind kind, HWND hwnd, UINT message = 0, WPARAM wParam = 0, LPARAM lParam = 0);
std::string Reply(bool ok, std::uint64_t value);
// Nothing when the frame is not an answer.
std::optional<Answer> ReadAnswer(std::string_view frame);

}  // namespace winport::internal

#endif  // WINPORT_SRC_WIRE_H_
