// TSiseHMgr: the screens' chart (history) requests, the master download and
// the modified-price download.  Requests wait in a queue until the main frame
// grants each a key (BUS_HISTORY_GET_KEY), are sent when the host calls
// SiseRequest with the key, and their replies, decoded by SiseUpdate, go back
// to the requesting screen as BUS_CHART_REPLY.  The master reply fills the
// host's stock, index and overseas tables and rewrites JMaster.Dat and
// SMaster.Dat; the modified-price reply rewrites Modify.Dat, all in the owner
// screen's data folder.
//
// Created through Quotehub's CreateSiseHMgr; the host calls the virtual
// methods and deletes the manager with its owner.  Host's thread only, and
// reentrant: a screen may drop its requests, or delete itself, inside its
// reply.  A master file that cannot be written raises VclException.
#ifndef QUOTEHUB_SISE_HMGR_H_
#define QUOTEHUB_SISE_HMGR_H_

#include <cstdint>
#include <memory>

#include "addon/chart_packet.h"
#include "addon/master_code.h"
#include "addon/plover_base.h"
#include "quotehub/chart_records.h"
#include "quotehub/request_queue.h"
#include "winport/bytes.h"
#include "winport/vcl_list.h"

namespace quotehub {

class MasterStore;

// What BUS_SEND_CHART carries in p7.
using CandleBodyList = winport::List<addon::_candle_request_body_data>;

struct _ReqInfo_History : QueuedRequest {
  addon::_header_packet header{};
  CandleBodyList bodies;
};

class TSiseHMgr {
 public:
  TSiseHMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main, addon::tagMAIN_CONFIG* login,
            addon::tagMasterCode* master);
  virtual ~TSiseHMgr();

  // Queues a chart request of `bodies` (24 bytes each); nothing without bodies.
  virtual void RequestData(addon::TPloverBaseEx* caller, std::int32_t caller_value, const addon::_header_packet& header,
                           const CandleBodyList* bodies);
  virtual bool RequestMaster();
  virtual bool RequestModify();
  virtual void GetNextRequest();
  virtual int SiseRequest(std::int32_t key);
  // The reply of `key`: its 40-byte header, its middle headers and its data,
  // each as received.  1 when it was processed.
  virtual int SiseUpdate(std::int32_t key, winport::ByteView header, winport::ByteView middles,
                         winport::ByteView data);
  virtual void SiseDelete(addon::TPloverBaseEx* screen);
  virtual void SiseDeleteReqInfo(std::int32_t key);
  // The caller of the sent request of `key`, or null.
  addon::TPloverBaseEx* FindCaller(std::int32_t key) const;

  std::int32_t master_key() const { return master_key_; }
  std::int32_t modify_key() const { return modify_key_; }
  int QueueCount() const { return queue_.size(); }
  int SentCount() const { return queue_.sent_size(); }
  addon::tagMAIN_CONFIG* login() const { return login_; }

 private:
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
  addon::tagMAIN_CONFIG* login_;
  addon::tagMasterCode* master_;
  std::int32_t modify_key_ = 0;
  std::int32_t master_key_ = 0;
  RequestQueue<_ReqInfo_History> queue_;
  bool modify_pending_ = false;
  std::unique_ptr<MasterStore> master_store_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_SISE_HMGR_H_
