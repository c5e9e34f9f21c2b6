// The real-time registry behind TSiseRMgr (quotehub/sise_rmgr.h).
//
// Deliveries walk a snapshot of the matching entries; an entry removed by
// its screen's delete meanwhile is marked and skipped, so a screen closed
// inside another's delivery is never called.
#ifndef QUOTEHUB_RMGR_H_
#define QUOTEHUB_RMGR_H_

#include <memory>
#include <vector>

#include "addon/master_code.h"
#include "quotehub/sise_rmgr.h"

namespace quotehub {

class SiseRMgr final : public TSiseRMgr {
 public:
  SiseRMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main, addon::tagMAIN_CONFIG* login);

  void SiseRequest(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags) override;
  void SiseDelete(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags) override;
  void SiseDelete(addon::TPloverBaseEx* screen) override;
  void SiseChange(const SiseChangeList& changes) override;
  void SiseReChange() override;
  void SiseUpdate(std::int32_t kind, bool once, winport::ByteView packet) override;
  void RealNewsRequest(addon::TPloverBaseEx* screen) override;
  void RealNewsDelete(addon::TPloverBaseEx* screen) override;
  std::uint8_t GetReqInfo(std::int32_t acode) const override;

  // The first registry entry of the screen and `acode`, or null.
  const tagSISE_REQ_INFO* IsExistReqInfo(addon::TPloverBaseEx* screen, std::int32_t acode) const;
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

#endif  // QUOTEHUB_RMGR_H_
