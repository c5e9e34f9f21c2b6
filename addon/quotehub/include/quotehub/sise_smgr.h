// TSiseSMgr: the screens' stock-search requests, queued for a key from the
// main frame (BUS_SEARCH_GET_KEY), sent when the host calls SiseRequest and
// answered to the requesting screen with BUS_SEARCH_REPLY.
//
// A search packet is a 32-byte head (code 9001..9027 at 0, `acode` at 4, item
// count at 20) and its items; it is copied whole, sized by its code's item
// width in 64 bits, and refused when that passes the bytes the screen passed
// or kMaxSearchPacket.  An interface: the host gets one from Quotehub's
// CreateSiseSMgr; host's thread only, reentrant as TSiseHMgr.
#ifndef QUOTEHUB_SISE_SMGR_H_
#define QUOTEHUB_SISE_SMGR_H_

#include <cstddef>
#include <cstdint>

#include "addon/plover_base.h"
#include "winport/base/bytes.h"

namespace quotehub {

inline constexpr std::size_t kSearchHeadSize = 32;
inline constexpr std::int64_t kMaxSearchPacket = 4 << 20;

class TSiseSMgr {
 public:
  virtual ~TSiseSMgr() = default;

  virtual void RequestData(addon::TPloverBaseEx* caller, std::int32_t unused, std::int32_t caller_value,
                           std::int32_t type, winport::ByteView packet) = 0;
  virtual void GetNextRequest() = 0;
  virtual int SiseRequest(std::int32_t key) = 0;
  // Hands the reply to the requesting screen; always 1.
  virtual int SiseUpdate(std::int32_t key, std::int32_t unused, void* data, void* extra) = 0;
  virtual void SiseDelete(addon::TPloverBaseEx* screen) = 0;
  virtual void SiseDeleteReqInfo(std::int32_t key) = 0;
  virtual addon::TPloverBaseEx* FindCaller(std::int32_t key) const = 0;
};

}  // namespace quotehub

#endif  // QUOTEHUB_SISE_SMGR_H_
