#include "link_snapshot.h"

#include <algorithm>
#include <utility>

namespace terminal {
namespace {

thread_local const LinkSnapshot* t_snapshot = nullptr;

}  // namespace

const LinkSnapshot* CurrentLinkSnapshot() { return t_snapshot; }

// Account numbers (as AccountNumberKey gives them) with their index in the
// accounts, sorted so a number is found by a view without a key string made.
class LinkSnapshot::AccountIndex {
 public:
  explicit AccountIndex(const std::vector<LinkAccount>& accounts) {
    keys_.reserve(accounts.size());
    std::string buffer;
    for (std::size_t i = 0; i < accounts.size(); ++i) keys_.emplace_back(AccountNumberKey(accounts[i].number, buffer), i);
    std::sort(keys_.begin(), keys_.end());  // a number listed twice: its first index comes first
  }

  const std::size_t* Find(std::string_view number) const {
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), number,
                                        [](const Key& key, std::string_view wanted) { return key.first < wanted; });
    return found != keys_.end() && found->first == number ? &found->second : nullptr;
  }

 private:
  using Key = std::pair<std::string, std::size_t>;
  std::vector<Key> keys_;
};

LinkSnapshot::LinkSnapshot() {
  if (t_snapshot) return;
  t_snapshot = this;
  outermost_ = true;
}

LinkSnapshot::~LinkSnapshot() {
  if (outermost_) t_snapshot = nullptr;
}

const std::vector<LinkAccount>& LinkSnapshot::accounts() const {
  if (!accounts_) accounts_ = std::make_unique<std::vector<LinkAccount>>(ReadLinkAccounts());
  return *accounts_;
}

const LinkAccount* LinkSnapshot::FindAccount(std::string_view number) const {
  if (!by_number_) by_number_ = std::make_unique<const AccountIndex>(accounts());
  const std::size_t* found = by_number_->Find(number);
  return found ? &(*accounts_)[*found] : nullptr;
}

const winport::ProfileSnapshot& LinkSnapshot::tags() const {
  if (!tags_) tags_ = std::make_unique<winport::ProfileSnapshot>(LinkTagFile());
  return *tags_;
}

}  // namespace terminal
