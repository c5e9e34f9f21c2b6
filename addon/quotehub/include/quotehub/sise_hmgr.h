// TSiseHMgr: the screens' chart (history) requests, the master download and
// the modified-price download.  Requests wait until the main frame grants
// each a key (BUS_HISTORY_GET_KEY), are sent when the host calls SiseRequest
// with the key (BUS_SEND_CHART: p6 the 40-byte header, p7 a CandleBodyList),
// and their replies, decoded by SiseUpdate, go back to the requesting screen
// as BUS_CHART_REPLY (p6 a ChartResultList).  The master reply fills the
// host's stock, index and overseas tables and rewrites JMaster.Dat and
// SMaster.Dat; the modified-price reply rewrites Modify.Dat, all in the owner
// screen's data folder.
//
// An interface: the host gets one from Quotehub's CreateSiseHMgr and deletes
// it with its owner.  Host's thread only, and reentrant: the host may send a
// request from inside BUS_HISTORY_KEY, and a screen may drop its requests or
// close itself inside its reply.  A master file that cannot be written raises
// winport::VclException.
#ifndef QUOTEHUB_SISE_HMGR_H_
#define QUOTEHUB_SISE_HMGR_H_

#include <cstdint>

#include "addon/chart_packet.h"
#include "addon/plover_base.h"
#include "quotehub/chart_records.h"
#include "winport/base/bytes.h"
#include "winport/base/vcl_list.h"

namespace quotehub {

using CandleBodyList = winport::List<addon::_candle_request_body_data>;

class TSiseHMgr {
 public:
  virtual ~TSiseHMgr() = default;

  // Queues a chart request of `bodies`; nothing without bodies.
  virtual void RequestData(addon::TPloverBaseEx* caller, std::int32_t caller_value, const addon::_header_packet& header,
                           const CandleBodyList* bodies) = 0;
  // Both true when a key was granted at once.
  virtual bool RequestMaster() = 0;
  virtual bool RequestModify() = 0;
  virtual void GetNextRequest() = 0;
  // 1 when something was sent.
  virtual int SiseRequest(std::int32_t key) = 0;
  // The reply of `key`: its 40-byte header, its middle headers and its data,
  // each as received.  1 when it was processed.
  virtual int SiseUpdate(std::int32_t key, winport::ByteView header, winport::ByteView middles,
                         winport::ByteView data) = 0;
  virtual void SiseDelete(addon::TPloverBaseEx* screen) = 0;
  virtual void SiseDeleteReqInfo(std::int32_t key) = 0;
  // The caller of the sent request of `key`, or null.
  virtual addon::TPloverBaseEx* FindCaller(std::int32_t key) const = 0;
  virtual int QueueCount() const = 0;
  virtual int SentCount() const = 0;
};

}  // namespace quotehub

#endif  // QUOTEHUB_SISE_HMGR_H_
