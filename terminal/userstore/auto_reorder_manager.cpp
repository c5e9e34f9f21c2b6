/*
 * Keeps automatic reorder entries by timer id and updates the order elements inside them. An
 * element is first addressed by its key, while its order number is empty. SetOrderNo fills in the
 * number, and from then on the element is reached by number and account instead. The two templates
 * at the top walk every entry and take the matching rule as a function.
 */
#include "terminal/userstore/auto_reorder.h"

#include "terminal/userstore/account_data.h"
#include "terminal/userstore/order_list.h"

namespace terminal {
namespace {

using EntryMap = std::map<int, std::unique_ptr<CAutoReOrderInfo>>;

// Every order element of every entry for which `match` holds.
template <typename Match, typename Apply>
void ForEachMatching(EntryMap& entries, Match match, Apply apply) {
  for (auto& [id, entry] : entries) {
    for (auto& order : entry->Orders) {
      if (order && match(*order)) apply(*order);
    }
  }
}

template <typename Match>
void EraseMatching(EntryMap& entries, Match match) {
  for (auto& [id, entry] : entries) {
    // Empty slots are swept out along with the matches. The entry itself stays in the map even
    // when its last order goes.
    std::erase_if(entry->Orders, [&](const auto& order) { return !order || match(*order); });
  }
}

// The matcher holds its own converted values, so it does not depend on the caller's views.
auto ByNumberAndAccount(std::string_view order_number, std::string_view account) {
  return [number = KeyValue(order_number), wanted = AccountWithoutDashes(account)](const COrderInfo& order) {
    // A wanted number of zero or less matches nothing, so unreadable input cannot select orders
    // that have no number yet.
    return number > 0 && KeyValue(order.OrderNo) == number && AccountWithoutDashes(order.m_strAccount) == wanted;
  };
}

}  // namespace

CAutoReOrderManager& CAutoReOrderManager::Instance() {
  static CAutoReOrderManager manager;
  return manager;
}

int CAutoReOrderManager::AddReOrder(int timer_id, std::unique_ptr<CAutoReOrderInfo> entry) {
  if (!entry) return 0;
  // An entry already under this timer id is destroyed, and pointers to it from GetReOrderInfo
  // become invalid.
  entries_[timer_id] = std::move(entry);
  return 1;
}

CAutoReOrderInfo* CAutoReOrderManager::GetReOrderInfo(int timer_id) const {
  auto it = entries_.find(timer_id);
  return it == entries_.end() ? nullptr : it->second.get();
}

// Changes nothing: it answers 1 when the pointer is the very entry held for the timer. The null
// check keeps a null pointer from matching a missing timer.
int CAutoReOrderManager::UpdateReOrder(int timer_id, const CAutoReOrderInfo* entry) const {
  return entry && GetReOrderInfo(timer_id) == entry ? 1 : 0;
}

// Keys come round again after 999 orders; only an element still waiting for
// its number can be the order a key names now.
static auto ByWaitingKey(std::string_view key) {
  return [wanted = KeyValue(key)](const COrderInfo& order) {
    return KeyValue(order.m_strKey) == wanted && order.OrderNo.empty();
  };
}

// Giving a number ends the wait, so the same key no longer finds this element.
void CAutoReOrderManager::SetOrderNo(std::string_view key, std::string_view order_number) {
  ForEachMatching(entries_, ByWaitingKey(key), [&](COrderInfo& order) { order.OrderNo = std::string(order_number); });
}

// Reaches only elements without a number; the overload below removes the others.
void CAutoReOrderManager::DeleteReOrder(std::string_view key) { EraseMatching(entries_, ByWaitingKey(key)); }

void CAutoReOrderManager::DeleteReOrder(std::string_view order_number, std::string_view account) {
  EraseMatching(entries_, ByNumberAndAccount(order_number, account));
}

void CAutoReOrderManager::UpdateReOrderInfo(std::string_view order_number, std::string_view account,
                                            std::string_view remain) {
  ForEachMatching(entries_, ByNumberAndAccount(order_number, account),
                  [&](COrderInfo& order) { order.RemainQty = std::string(remain); });
}

}  // namespace terminal
