// TSiseRMgr: which screen follows which instrument in real time.  It tells
// the main frame what to register with the server (BUS_REAL_CHANGE, p6 a
// SiseChangeList) and hands each real-time packet to the screens that follow
// its `acode`.
//
// An interface: the host gets one from Quotehub's CreateSiseRMgr, calls it
// through its virtual table and deletes it with its owner screen.  Host's
// thread only; a screen may register, unregister or close itself from inside
// a delivery.
#ifndef QUOTEHUB_SISE_RMGR_H_
#define QUOTEHUB_SISE_RMGR_H_

#include <cstdint>

#include "addon/plover_base.h"
#include "winport/base/bytes.h"
#include "winport/base/vcl_list.h"

namespace quotehub {

enum RealKind : std::int32_t { RT_KIND_STOCK = 1201, RT_KIND_INDEX = 1203, RT_KIND_US = 1209 };

enum SiseOperation : std::int16_t { SISE_REGISTER = 1, SISE_UNREGISTER = 2 };
inline constexpr std::uint8_t kOneShotFlag = 0x20;
inline constexpr std::int32_t kIndexTickAcode = 30001001;

struct tagSISE_REQ_INFO {
  addon::TPloverBaseEx* screen = nullptr;
  std::int32_t acode = 0;
  std::int16_t operation = 0;  // 0 or 1 register, 2 unregister
  std::uint8_t flags = 0;
  std::uint8_t reserved[5] = {};
};

using SiseChangeList = winport::List<tagSISE_REQ_INFO>;

class TSiseRMgr {
 public:
  virtual ~TSiseRMgr() = default;

  virtual void SiseRequest(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags) = 0;
  virtual void SiseDelete(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags) = 0;
  // Every registration of the screen, and its news entry.
  virtual void SiseDelete(addon::TPloverBaseEx* screen) = 0;
  virtual void SiseChange(const SiseChangeList& changes) = 0;
  // The whole registry to the main frame again.
  virtual void SiseReChange() = 0;
  // `packet` is the host's real-time record; only its `acode` is read.
  virtual void SiseUpdate(std::int32_t kind, bool once, winport::ByteView packet) = 0;
  virtual void RealNewsRequest(addon::TPloverBaseEx* screen) = 0;
  virtual void RealNewsDelete(addon::TPloverBaseEx* screen) = 0;
  // The flags every screen wants of the `acode`, OR-ed.
  virtual std::uint8_t GetReqInfo(std::int32_t acode) const = 0;
};

}  // namespace quotehub

#endif  // QUOTEHUB_SISE_RMGR_H_
