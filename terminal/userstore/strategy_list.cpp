#include "terminal/userstore/strategy_data.h"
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

CStrategyData* CStrategyList::GetStrategy(std::string_view name) const {
  for (const auto& strategy : strategies_) {
    if (strategy->Name == name) return strategy.get();
  }
  return nullptr;
}

int CStrategyList::UpdateStrategy(std::string_view name, const CStrategyData& record) {
  CStrategyData stored = record;  // `record` may be the list's own object
  stored.Name = std::string(name);
  if (!CUserDataMng::Instance().StoreStrategy(stored)) return 0;
  Put(stored);
  return 1;
}

void CStrategyList::Reset(std::vector<CStrategyData> strategies) {
  strategies_.clear();
  for (CStrategyData& s : strategies) strategies_.push_back(std::make_unique<CStrategyData>(std::move(s)));
}

void CStrategyList::Put(const CStrategyData& record) {
  if (CStrategyData* existing = GetStrategy(record.Name)) {
    *existing = record;
  } else {
    strategies_.push_back(std::make_unique<CStrategyData>(record));
  }
}

void CStrategyList::Remove(std::string_view name) {
  std::erase_if(strategies_, [&](const auto& s) { return s->Name == name; });
}

}  // namespace terminal
