// TSiseRMgr: which screen follows which instrument in real time.  It tells
// the main frame what to register with the server (BUS_REAL_CHANGE) and hands
// each real-time packet to the screens that follow its `acode`.
//
// Created through Quotehub's CreateSiseRMgr; the host calls the virtual
// methods and deletes the manager with its owner screen.  Host's thread
// only; a screen may register, unregister or delete itself from inside a
// delivery: deliveries walk a snapshot, and a screen dropped meanwhile is
// skipped.
#ifndef QUOTEHUB_SISE_RMGR_H_
#define QUOTEHUB_SISE_RMGR_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "addon/master_code.h"
#include "addon/plover_base.h"
#include "winport/bytes.h"
#include "winport/vcl_list.h"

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

// What BUS_REAL_CHANGE carries in p6.
using SiseChangeList = winport::List<tagSISE_REQ_INFO>;

class TSiseRMgr {
 public:
  TSiseRMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main, addon::tagMAIN_CONFIG* login);
  virtual ~TSiseRMgr();

  virtual void SiseRequest(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags);
  virtual void SiseDelete(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags);
  virtual void SiseDelete(addon::TPloverBaseEx* screen);
  virtual void SiseChange(const SiseChangeList& changes);
  virtual void SiseReChange();
  // `packet` is the host's real-time record; only its `acode` is read.
  virtual void SiseUpdate(std::int32_t kind, bool once, winport::ByteView packet);
  virtual void RealNewsRequest(addon::TPloverBaseEx* screen);
  virtual void RealNewsDelete(addon::TPloverBaseEx* screen);

  // The first registry entry of the screen and `acode`, or null.
  const tagSISE_REQ_INFO* IsExistReqInfo(addon::TPloverBaseEx* screen, std::int32_t acode) const;
  // The flags every screen wants of the `acode`, OR-ed.
  std::uint8_t GetReqInfo(std::int32_t acode) const;
  int RegistryCount() const { return static_cast<int>(registry_.size()); }
  int NewsCount() const { return static_cast<int>(news_.size()); }
  addon::tagMAIN_CONFIG* login() const { return login_; }

 private:
  struct Entry {
    tagSISE_REQ_INFO info;
    bool dropped = false;  // removed by a screen's delete: no more deliveries
  };
  using EntryPtr = std::shared_ptr<Entry>;

  // Clears `flags` in the last entry of the screen and `acode`, deleting the
  // entry when nothing is left.
  void DeleteReqInfo(const tagSISE_REQ_INFO& change);
  void ClearFlags(const EntryPtr& entry, std::uint8_t flags);
  void Deliver(std::int32_t acode, std::int32_t code, bool once, winport::ByteView packet);
  void SendChange(SiseChangeList& changes);

  addon::TPloverBaseEx* owner_;
  addon::TPloverBaseEx* main_;
  addon::tagMAIN_CONFIG* login_;
  std::vector<EntryPtr> registry_;
  std::vector<addon::TPloverBaseEx*> news_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_SISE_RMGR_H_
