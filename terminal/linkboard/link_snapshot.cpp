#include "link_snapshot.h"

namespace terminal {
namespace {

thread_local const LinkSnapshot* t_snapshot = nullptr;

}  // namespace

const LinkSnapshot* CurrentLinkSnapshot() { return t_snapshot; }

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

const winport::ProfileSnapshot& LinkSnapshot::tags() const {
  if (!tags_) tags_ = std::make_unique<winport::ProfileSnapshot>(LinkTagFile());
  return *tags_;
}

}  // namespace terminal
