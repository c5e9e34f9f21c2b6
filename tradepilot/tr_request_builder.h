// The request descriptor every TR of the screen starts from: type, option
// bytes, window id, request kind, TR code, the screen number "0599" made six
// characters, and the two integer parameters.  Each TR's builder adds its
// lists and body.  Pure; any thread may call it.
#ifndef TRADEPILOT_TR_REQUEST_BUILDER_H_
#define TRADEPILOT_TR_REQUEST_BUILDER_H_

#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/commgate/tr_records.h"

namespace tradepilot {

struct TrHead {
  char request_type = terminal::kRequestTypeTran;
  std::array<winport::BYTE, 3> options{};
  winport::BYTE window_id = 0;
  winport::BYTE request_kind = 0;
  std::string_view tr_code;
  std::int32_t param1 = 30;  // 10000 for the automatic-order sender only
  std::int32_t param2 = 0;
};

// A zero-filled descriptor with the head's fields set.
std::unique_ptr<terminal::TR_REQUEST_INFO> NewTrRequest(const TrHead& head);
// The same, replying to `window` and carrying `body`, which ends in a zero
// byte its length does not count.
std::unique_ptr<terminal::TR_REQUEST_INFO> NewTrRequest(const TrHead& head, winport::HWND window, std::string body);

// The marks of the inquiry bodies' lists: before a value (after its id, or
// after the one before it), between input items, before an output field id.
inline constexpr char kValueMark = 0x7F;
inline constexpr char kItemMark = 0x1E;
inline constexpr char kFieldMark = 0x1F;

// The 119-byte header of the inquiry bodies: '$', `query_number` as ten
// digits, "0100", 16 blanks, '0', 0x40, 81 blanks, `length` as five digits.
constexpr std::size_t kQueryHeaderSize = 119;
std::string QueryHeader(int query_number, std::size_t length);

}  // namespace tradepilot

#endif  // TRADEPILOT_TR_REQUEST_BUILDER_H_
