// The reply splitter of OnCopyData: turns one TR reply (TR header and data)
// into what its requesting windows receive, following the descriptor of the
// request: a message (UM_TRMSG), data blocks (UM_TRDATA, '$' text blocks,
// text records or binary blocks) and whether the reply ends with UM_TRDONE.
//
// Pure: it reads only the bytes given and never sends anything, so it can be
// fuzzed.  Every length and count read from the reply is checked against the
// bytes there; a block that does not fit ends the split as unreadable, with
// the blocks before it kept.
#ifndef BOOTLINE_GATEWAY_REPLY_SPLITTER_H_
#define BOOTLINE_GATEWAY_REPLY_SPLITTER_H_

#include <optional>
#include <string>
#include <vector>

#include "gateway/tr_request.h"

namespace bootline {

inline constexpr std::uint8_t kReplyHasMessage = 0x40;
inline constexpr std::uint8_t kReplyIsText = 0x02;

struct TrBlockDelivery {
  std::size_t block = 0;  // index of the descriptor's output block
  winport::WPARAM wParam = 0;  // 0 fields split into records, 1 binary block
  TrReplyInfo info;
};

struct TrReplySplit {
  std::optional<TrMsgInfo> message;
  std::vector<TrBlockDelivery> blocks;
  bool done = false;        // the reply ends with UM_TRDONE
  std::string unreadable;   // why the split stopped early, empty when it did not
};

// `reply` is the TR header followed by its data; nothing when the header
// cannot be read or its data length is not there.
std::optional<TrReplySplit> SplitTrReply(ByteView reply, const TrRequest& descriptor);

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_REPLY_SPLITTER_H_
