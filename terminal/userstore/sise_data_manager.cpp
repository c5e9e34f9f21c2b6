/*
 * Holds price texts per code, each record being an array of slots indexed by kind. A code must be
 * added before a price can be stored for it; until then SetSiseData drops the price and returns 0.
 * Reads answer an unknown code or an out-of-range kind with an empty string, the same as a slot
 * not yet filled.
 */
#include "terminal/userstore/sise_data.h"

#include <algorithm>

namespace terminal {

std::string CSiseData::GetPrice(int kind) const {
  if (kind < 0 || kind >= kKinds) return {};
  return prices_[static_cast<std::size_t>(kind)];
}

void CSiseData::SetPrice(int kind, std::string price) {
  if (kind >= 0 && kind < kKinds) prices_[static_cast<std::size_t>(kind)] = std::move(price);
}

bool CSiseData::HasQuote() const {
  return std::any_of(prices_.begin(), prices_.end(), [](const std::string& p) { return !p.empty(); });
}

CSiseDataManager& CSiseDataManager::Instance() {
  static CSiseDataManager manager;
  return manager;
}

int CSiseDataManager::AddSiseData(std::string_view code) {
  if (code.empty() || cache_.find(code) != cache_.end()) return 0;
  cache_.emplace(std::string(code), std::make_unique<CSiseData>());
  return 1;
}

void CSiseDataManager::DeleteSiseData(std::string_view code) {
  auto it = cache_.find(code);
  if (it != cache_.end()) cache_.erase(it);
}

int CSiseDataManager::SetSiseData(std::string_view code, int kind, std::string price) {
  auto it = cache_.find(code);
  if (it == cache_.end() || kind < 0 || kind >= CSiseData::kKinds) return 0;
  it->second->SetPrice(kind, std::move(price));
  return 1;
}

std::string CSiseDataManager::GetSiseData(std::string_view code, int kind) const {
  auto it = cache_.find(code);
  return it == cache_.end() ? std::string() : it->second->GetPrice(kind);
}

// A record that was added but holds only empty slots gives null, like an unknown code. The cache
// owns the object, so the pointer dies with DeleteSiseData.
const CSiseData* CSiseDataManager::GetSiseClass(std::string_view code) const {
  auto it = cache_.find(code);
  return it != cache_.end() && it->second->HasQuote() ? it->second.get() : nullptr;
}

}  // namespace terminal
