// COrderListManager: the orders sent and not yet settled, by order key, in
// memory and process-wide.
//
// Keys are number texts ("1" .. "999") matched by their integer value, so
// "007" and "7" are one key; order numbers are matched by integer value too.
// The list owns each order from AddOrder until RemoveOrder or DeleteOrder.
// UI thread only.
#ifndef TERMINAL_USERSTORE_ORDER_LIST_H_
#define TERMINAL_USERSTORE_ORDER_LIST_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/userstore/request_order.h"

namespace terminal {

class COrderListManager {
 public:
  static COrderListManager& Instance();

  // A key no order of the list holds ("" when all 999 are taken).
  std::string GetOrderKey();
  // Takes the order; 0 (and the order is dropped) for a key that is not a
  // number from 1 to 999, or one already in use.
  int AddOrder(std::string_view key, std::unique_ptr<CRequestData> data);
  CRequestOrder* GetOrder(std::string_view key) const;
  void RemoveOrder(std::string_view key);
  // Removes the order with that order number and account (with or without
  // '-'): accounts number their orders each on their own.
  void DeleteOrder(std::string_view order_number, std::string_view account);
  // The order with that order number and account (with or without '-').
  CRequestOrder* GetOrderData(std::string_view order_number, std::string_view account) const;
  int GetCount() const { return static_cast<int>(orders_.size()); }
  // Back to a new list: no orders, and the next key is "1" again.
  void Clear() {
    orders_.clear();
    last_key_ = 0;
  }

 private:
  std::map<int, std::unique_ptr<CRequestData>> orders_;
  int last_key_ = 0;
};

// The integer value of a key or order number text (0 when it has none).
int KeyValue(std::string_view text);

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_ORDER_LIST_H_
