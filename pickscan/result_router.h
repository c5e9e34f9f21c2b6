// Hands one search result to the windows that follow its condition.
//
// Windows that follow the condition in all markets ('0') get the whole body
// of the frame (condition code, count, records, trailer); windows of market
// '1' or '2' get a copy holding only that market's records behind an 8-byte
// head (condition code, number copied), even when no record matches.  The
// target windows of all three markets are collected before the first window
// is called, so a window that unsubscribes while it handles the result
// changes nothing for this result; the collecting lists and the copy buffer
// are reused, so routing allocates nothing once they have grown.
//
// A router belongs to one thread; the data handed to `deliver` is valid only
// during that call.
#ifndef PICKSCAN_RESULT_ROUTER_H_
#define PICKSCAN_RESULT_ROUTER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "frame_reader.h"
#include "search_list.h"
#include "search_protocol.h"

namespace pickscan {

class ResultRouter {
 public:
  using Deliver = std::function<void(winport::HWND window, std::span<const std::uint8_t> data)>;

  // Delivers `result` to the subscribers of its code in `conditions`; a code
  // nobody follows is dropped.
  void Route(const SearchResult& result, const TVLSearchList& conditions, const Deliver& deliver);

 private:
  // The windows of market '0', '1' and '2', collected before any delivery.
  std::array<HandleList, 3> targets_;
  std::array<std::uint8_t, kFrameBufferSize> filtered_{};
};

}  // namespace pickscan

#endif  // PICKSCAN_RESULT_ROUTER_H_
