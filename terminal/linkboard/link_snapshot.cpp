#include "link_snapshot.h"

namespace terminal {
namespace {

thread_local const std::vector<LinkAccount>* t_accounts = nullptr;
thread_local const winport::ProfileSnapshot* t_tags = nullptr;

}  // namespace

const std::vector<LinkAccount>* SnapshotAccounts() { return t_accounts; }
const winport::ProfileSnapshot* SnapshotTags() { return t_tags; }

LinkSnapshot::LinkSnapshot() {
  if (t_accounts) return;
  accounts_ = ReadLinkAccounts();
  tags_ = std::make_unique<winport::ProfileSnapshot>(LinkTagFile());
  t_accounts = &accounts_;
  t_tags = tags_.get();
  outermost_ = true;
}

LinkSnapshot::~LinkSnapshot() {
  if (!outermost_) return;
  t_accounts = nullptr;
  t_tags = nullptr;
}

}  // namespace terminal
