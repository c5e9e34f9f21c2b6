// The history queue behind TSiseHMgr (quotehub/sise_hmgr.h).
#ifndef QUOTEHUB_HMGR_H_
#define QUOTEHUB_HMGR_H_

#include <cstdint>
#include <memory>

#include "addon/master_code.h"
#include "master_reply.h"
#include "quotehub/sise_hmgr.h"
#include "request_queue.h"

namespace quotehub {

// The base holds what the queue matches on, such as key and caller; this part adds what is sent.
// The bodies are the request's own copy, so the screen's list may change or go away once
// RequestData returns.
struct _ReqInfo_History : QueuedRequest {
  addon::_header_packet header{};
  CandleBodyList bodies;
};

// Stores the pointers it is given without deleting them, so those that are not null must outlive
// the manager.
class SiseHMgr final : public TSiseHMgr {
 public:
  SiseHMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main, addon::tagMAIN_CONFIG* login,
           addon::tagMasterCode* master);

  void RequestData(addon::TPloverBaseEx* caller, std::int32_t caller_value, const addon::_header_packet& header,
                   const CandleBodyList* bodies) override;
  bool RequestMaster() override;
  bool RequestModify() override;
  void GetNextRequest() override;
  int SiseRequest(std::int32_t key) override;
  int SiseUpdate(std::int32_t key, winport::ByteView header, winport::ByteView middles,
                 winport::ByteView data) override;
  void SiseDelete(addon::TPloverBaseEx* screen) override;
  void SiseDeleteReqInfo(std::int32_t key) override;
  addon::TPloverBaseEx* FindCaller(std::int32_t key) const override;
  // Waiting and sent requests are counted separately by the queue.
  int QueueCount() const override { return queue_.size(); }
  int SentCount() const override { return queue_.sent_size(); }

  // Holds 0 while no key has been granted and -1 once a reply was handled; another value is a
  // request still open.
  std::int32_t master_key() const { return master_key_; }
  std::int32_t modify_key() const { return modify_key_; }
  addon::tagMAIN_CONFIG* login() const { return login_; }

 private:
  // Calls out to the main frame, which may change the queue meanwhile; pointers into the queue
  // must not be kept across it.
  std::int32_t AskKey();
  void AnnounceKey(std::int32_t key);
  // Asks a key for the queued request `serial`; stores and announces it.
  void GrantKey(std::uint64_t serial);
  void DispatchData(std::int32_t key, ChartResultList& results);
  int ChartReply(std::int32_t key, winport::ByteView middles_bytes, std::int32_t middle_count,
                 winport::ByteView data);
  int MasterReply(winport::ByteView middles_bytes, std::int32_t middle_count, winport::ByteView data);
  int ModifyReply(winport::ByteView middles_bytes, std::int32_t middle_count, winport::ByteView data);
  void StatusText(const char8_t* text);

  addon::TPloverBaseEx* owner_;
  addon::TPloverBaseEx* main_;
  // Only stored and handed back through login().
  addon::tagMAIN_CONFIG* login_;
  // May be null; a master reply is then reported as not received.
  addon::tagMasterCode* master_;
  std::int32_t modify_key_ = 0;
  std::int32_t master_key_ = 0;
  // Holds chart requests only; master and modify requests are tracked by the two keys above.
  RequestQueue<_ReqInfo_History> queue_;
  bool modify_pending_ = false;
  MasterStore master_store_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_HMGR_H_
