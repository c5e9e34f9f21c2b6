// The search queue behind TSiseSMgr (quotehub/sise_smgr.h).
#ifndef QUOTEHUB_SMGR_H_
#define QUOTEHUB_SMGR_H_

#include <cstdint>
#include <string>

#include "quotehub/sise_smgr.h"
#include "request_queue.h"

namespace quotehub {

// Holds its packet as an owned string, so the bytes do not depend on the view that RequestData was
// handed.
struct _ReqInfo_Search : QueuedRequest {
  std::string packet;
};

// The item width of a search code, 0 for an unknown one.
std::int64_t SearchItemSize(std::int16_t code);

class SiseSMgr final : public TSiseSMgr {
 public:
  SiseSMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main);

  void RequestData(addon::TPloverBaseEx* caller, std::int32_t unused, std::int32_t caller_value, std::int32_t type,
                   winport::ByteView packet) override;
  void GetNextRequest() override;
  int SiseRequest(std::int32_t key) override;
  int SiseUpdate(std::int32_t key, std::int32_t unused, void* data, void* extra) override;
  void SiseDelete(addon::TPloverBaseEx* screen) override;
  void SiseDeleteReqInfo(std::int32_t key) override;
  addon::TPloverBaseEx* FindCaller(std::int32_t key) const override;

  int QueueCount() const { return queue_.size(); }
  int SentCount() const { return queue_.sent_size(); }

 private:
  void AnnounceAcode(std::int32_t acode);
  // Names the request by serial and not by pointer, so the call itself does not rely on the entry
  // still being in memory.
  void GrantKey(std::uint64_t serial, void* first_packet);
  void DispatchData(std::int32_t key, void* data, void* extra);

  // Raw pointers, and the class declares no destructor to release them: the manager does not own
  // these two screens, and both must stay alive as long as it may message them.
  addon::TPloverBaseEx* owner_;
  addon::TPloverBaseEx* main_;
  RequestQueue<_ReqInfo_Search> queue_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_SMGR_H_
