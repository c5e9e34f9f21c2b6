// CAutoReOrderManager: the automatic re-order entries of the screen, by timer
// id, in memory and process-wide.
//
// An entry (CAutoReOrderInfo) holds a strategy's re-order settings and the
// orders of one batch (COrderInfo); the screen creates it, hands it over with
// AddReOrder and finds it again by its timer id until something deletes it.
// Order keys and order numbers are matched by integer value, accounts with or
// without '-'.  UI thread only.
#ifndef TERMINAL_USERSTORE_AUTO_REORDER_H_
#define TERMINAL_USERSTORE_AUTO_REORDER_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

class COrderInfo {
 public:
  std::string m_strKey;
  std::string OrderNo;       // empty until the server's number is recorded
  std::string OrgOrderNo;
  std::string m_strAccount;
  std::string m_strCode;
  std::string m_strPrice;    // two decimals
  std::string m_strQuantity;
  std::string RemainQty;
  std::string m_strData8;
  std::string m_strData9;
  int m_nSide = 0;           // 1 sell, 2 buy
};

class CAutoReOrderInfo {
 public:
  explicit CAutoReOrderInfo(std::string strategy) : m_strStrategy(std::move(strategy)) {}

  std::string m_strStrategy;
  int Step = 1;
  int m_nStoreFlag = 0;      // the store's own
  int ModifyWait = 0;        // seconds
  int m_nSpare = 0;
  std::string m_strModifyOrderType;
  std::string m_strFinalOrderType;
  std::string m_strModifyPriceType;
  std::string m_strFinalPriceType;
  std::vector<std::unique_ptr<COrderInfo>> Orders;
};

class CAutoReOrderManager {
 public:
  static CAutoReOrderManager& Instance();

  // Takes the entry under `timer_id` (replacing an older one); 0 for a null entry.
  int AddReOrder(int timer_id, std::unique_ptr<CAutoReOrderInfo> entry);
  CAutoReOrderInfo* GetReOrderInfo(int timer_id) const;
  // The entry changed in place; 1 when `timer_id` holds `entry`.
  int UpdateReOrder(int timer_id, const CAutoReOrderInfo* entry) const;
  // Records the server's order number on the element with that key.
  void SetOrderNo(std::string_view key, std::string_view order_number);
  // Removes the element with that key / with that order number and account.
  void DeleteReOrder(std::string_view key);
  void DeleteReOrder(std::string_view order_number, std::string_view account);
  // Sets the unfilled quantity of the element with that number and account.
  void UpdateReOrderInfo(std::string_view order_number, std::string_view account, std::string_view remain);
  int GetCount() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

 private:
  std::map<int, std::unique_ptr<CAutoReOrderInfo>> entries_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_AUTO_REORDER_H_
