/*
 * Keeps the strategies in memory, beside the day on which each forced-square mark was set.
 * UpdateStrategy writes to the store first and changes the list only if that succeeded, while
 * Reset, Put and Remove touch memory alone. A mark counts only on its own day.
 */
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/request_order.h"
#include "terminal/userstore/user_data_mng.h"

#include <algorithm>

namespace terminal {

CStrategyList& CStrategyList::Instance() {
  static CStrategyList list;
  return list;
}

std::string CStrategyList::GetStrategyName(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return strategies_[static_cast<std::size_t>(index)]->Name;
}

// Expires an old mark on lookup: one set yesterday reads as 0 from the first call after midnight.
// Only memory changes; LoadStrategyList checks the stored day itself.
CStrategyData* CStrategyList::GetStrategy(std::string_view name) const {
  for (const auto& strategy : strategies_) {
    if (strategy->Name != name) continue;
    const auto day = squared_days_.find(name);
    if (strategy->SquaredToday != 0 && (day == squared_days_.end() || day->second != TodayText())) {
      strategy->SquaredToday = 0;
      if (day != squared_days_.end()) squared_days_.erase(day);
    }
    return strategy.get();
  }
  return nullptr;
}

void CStrategyList::NoteMark(const CStrategyData& record, bool was_marked) {
  if (record.SquaredToday == 0) {
    squared_days_.erase(record.Name);
  } else if (!was_marked || !squared_days_.contains(record.Name)) {
    squared_days_[record.Name] = TodayText();
  }
}

int CStrategyList::UpdateStrategy(std::string_view name, const CStrategyData& record) {
  CStrategyData stored = record;  // `record` may be the list's own object
  stored.Name = std::string(name);
  if (!CUserDataMng::Instance().StoreStrategy(stored)) return 0;
  Put(stored);
  return 1;
}

// The store loads only the marks of today.
void CStrategyList::Reset(std::vector<CStrategyData> strategies) {
  strategies_.clear();
  squared_days_.clear();
  for (CStrategyData& s : strategies) {
    NoteMark(s, false);
    strategies_.push_back(std::make_unique<CStrategyData>(std::move(s)));
  }
}

void CStrategyList::Put(const CStrategyData& record) {
  // GetStrategy has already cleared an outdated mark when was_marked is read. Assigning in place
  // keeps pointers handed out earlier valid.
  if (CStrategyData* existing = GetStrategy(record.Name)) {
    NoteMark(record, existing->SquaredToday != 0);
    *existing = record;
  } else {
    NoteMark(record, false);
    strategies_.push_back(std::make_unique<CStrategyData>(record));
  }
}

void CStrategyList::Remove(std::string_view name) {
  std::erase_if(strategies_, [&](const auto& s) { return s->Name == name; });
  if (const auto day = squared_days_.find(name); day != squared_days_.end()) squared_days_.erase(day);
}

}  // namespace terminal
