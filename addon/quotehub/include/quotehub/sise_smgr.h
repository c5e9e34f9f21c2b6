// TSiseSMgr: the screens' stock-search requests, queued for a key from the
// main frame (BUS_SEARCH_GET_KEY), sent when the host calls SiseRequest and
// answered to the requesting screen with BUS_SEARCH_REPLY.
//
// A search packet is a 32-byte head (code 9001..9027 at 0, `acode` at 4, item
// count at 20) and its items; it is copied whole, sized by its code's item
// width in 64 bits, and refused when that passes the bytes the screen passed
// or kMaxSearchPacket.  Created through Quotehub's CreateSiseSMgr; host's
// thread only, reentrant as TSiseHMgr.
#ifndef QUOTEHUB_SISE_SMGR_H_
#define QUOTEHUB_SISE_SMGR_H_

#include <cstdint>
#include <string>

#include "addon/plover_base.h"
#include "quotehub/request_queue.h"
#include "winport/bytes.h"

namespace quotehub {

inline constexpr std::size_t kSearchHeadSize = 32;
inline constexpr std::int64_t kMaxSearchPacket = 4 << 20;

struct _ReqInfo_Search : QueuedRequest {
  std::string packet;
};

// The item width of a search code, 0 for an unknown one.
std::int64_t SearchItemSize(std::int16_t code);

class TSiseSMgr {
 public:
  TSiseSMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main);
  virtual ~TSiseSMgr();

  virtual void RequestData(addon::TPloverBaseEx* caller, std::int32_t unused, std::int32_t caller_value,
                           std::int32_t type, winport::ByteView packet);
  virtual void GetNextRequest();
  virtual int SiseRequest(std::int32_t key);
  // Hands the reply to the requesting screen; always 1.
  virtual int SiseUpdate(std::int32_t key, std::int32_t unused, void* data, void* extra);
  virtual void SiseDelete(addon::TPloverBaseEx* screen);
  virtual void SiseDeleteReqInfo(std::int32_t key);
  addon::TPloverBaseEx* FindCaller(std::int32_t key) const;

  int QueueCount() const { return queue_.size(); }
  int SentCount() const { return queue_.sent_size(); }

 private:
  void AnnounceAcode(std::int32_t acode);
  void GrantKey(std::uint64_t serial, void* first_packet);
  void DispatchData(std::int32_t key, void* data, void* extra);

  addon::TPloverBaseEx* owner_;
  addon::TPloverBaseEx* main_;
  RequestQueue<_ReqInfo_Search> queue_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_SISE_SMGR_H_
