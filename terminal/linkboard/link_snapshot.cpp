#include "link_snapshot.h"

#include <functional>
#include <unordered_map>

namespace terminal {
namespace {

thread_local const LinkSnapshot* t_snapshot = nullptr;

}  // namespace

const LinkSnapshot* CurrentLinkSnapshot() { return t_snapshot; }

// Account numbers (as AccountNumberKey gives them) to their index in the
// accounts, looked up by a view without making a key string.
class LinkSnapshot::AccountIndex {
 public:
  explicit AccountIndex(const std::vector<LinkAccount>& accounts) {
    std::string buffer;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      index_.emplace(AccountNumberKey(accounts[i].number, buffer), i);  // the first kept
    }
  }

  const std::size_t* Find(std::string_view number) const {
    const auto found = index_.find(number);
    return found == index_.end() ? nullptr : &found->second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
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
