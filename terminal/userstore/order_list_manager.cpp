/*
 * Holds outstanding order requests under numeric keys from 1 to 999 and finds them by key or by
 * order number and account. A caller takes a free key from GetOrderKey and passes it to AddOrder
 * with the request, which the manager then owns. Pointers it returns are valid until that order is
 * removed.
 */
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/account_data.h"

#include "winport/base/text.h"

namespace terminal {
namespace {

constexpr int kMaxOrderKey = 999;  // keys are written "%03d" into order records

}  // namespace

int KeyValue(std::string_view text) { return winport::ToInt(text); }

COrderListManager& COrderListManager::Instance() {
  static COrderListManager manager;
  return manager;
}

// Does not reserve the key; only AddOrder does.
std::string COrderListManager::GetOrderKey() {
  for (int tries = 0; tries < kMaxOrderKey; ++tries) {
    // Steps from 998 to 999 and then back to 1, so a freed key is not reused at once.
    last_key_ = last_key_ % kMaxOrderKey + 1;
    if (!orders_.contains(last_key_)) return std::to_string(last_key_);
  }
  // All 999 keys are taken.
  return {};
}

int COrderListManager::AddOrder(std::string_view key, std::unique_ptr<CRequestData> data) {
  const int value = KeyValue(key);
  // Requests without an order are refused here, which lets the other methods use GetRequestOrder()
  // without a null check.
  if (!data || !data->GetRequestOrder() || value < 1 || value > kMaxOrderKey) return 0;
  // A key in use keeps its old order, and the new request is destroyed on return.
  return orders_.try_emplace(value, std::move(data)).second ? 1 : 0;
}

CRequestOrder* COrderListManager::GetOrder(std::string_view key) const {
  auto it = orders_.find(KeyValue(key));
  return it == orders_.end() ? nullptr : it->second->GetRequestOrder();
}

void COrderListManager::RemoveOrder(std::string_view key) { orders_.erase(KeyValue(key)); }

// Removes every order with this number and account; a number of zero or less removes none.
void COrderListManager::DeleteOrder(std::string_view order_number, std::string_view account) {
  const int number = KeyValue(order_number);
  const std::string wanted = AccountWithoutDashes(account);
  if (number <= 0) return;
  std::erase_if(orders_, [&](const auto& entry) {
    const CRequestOrder* order = entry.second->GetRequestOrder();
    return KeyValue(order->m_strOrderNo) == number && AccountWithoutDashes(order->m_strAccount) == wanted;
  });
}

// Applies the same match as DeleteOrder but returns the first hit, or null.
CRequestOrder* COrderListManager::GetOrderData(std::string_view order_number, std::string_view account) const {
  const int number = KeyValue(order_number);
  const std::string wanted = AccountWithoutDashes(account);
  if (number <= 0) return nullptr;
  for (const auto& [key, data] : orders_) {
    CRequestOrder* order = data->GetRequestOrder();
    if (KeyValue(order->m_strOrderNo) == number && AccountWithoutDashes(order->m_strAccount) == wanted) return order;
  }
  return nullptr;
}

}  // namespace terminal
