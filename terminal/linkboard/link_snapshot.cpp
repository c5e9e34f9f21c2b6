#include "link_snapshot.h"

#include "winport/text.h"

namespace terminal {
namespace {

thread_local const LinkSnapshot* t_snapshot = nullptr;

}  // namespace

const LinkSnapshot* CurrentLinkSnapshot() { return t_snapshot; }

std::string AccountNumberKey(std::string_view number) {
  std::string out;
  for (char c : number) {
    if (c != '-') out.push_back(c);
  }
  return winport::Trim(out);
}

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

const LinkAccount* LinkSnapshot::FindAccount(const std::string& number) const {
  if (!by_number_) {
    by_number_ = std::make_unique<std::unordered_map<std::string, std::size_t>>();
    const std::vector<LinkAccount>& all = accounts();
    for (std::size_t i = 0; i < all.size(); ++i) by_number_->emplace(AccountNumberKey(all[i].number), i);  // first kept
  }
  const auto found = by_number_->find(number);
  return found == by_number_->end() ? nullptr : &(*accounts_)[found->second];
}

const winport::ProfileSnapshot& LinkSnapshot::tags() const {
  if (!tags_) tags_ = std::make_unique<winport::ProfileSnapshot>(LinkTagFile());
  return *tags_;
}

}  // namespace terminal
