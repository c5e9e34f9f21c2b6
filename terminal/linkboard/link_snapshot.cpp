/*
 * Gives the link calls of one thread a steady view of the accounts and tag files. The outermost
 * snapshot on a thread registers itself in a thread-local pointer, and link calls find it there.
 * Each file is fetched at its first use from a process-wide cache, then held by the snapshot, so
 * later changes to the file don't show in it.
 */
#include "link_snapshot.h"

#include "link_file_cache.h"

#include <algorithm>
#include <utility>

namespace terminal {
namespace {

thread_local const LinkSnapshot* t_snapshot = nullptr;

}  // namespace

const LinkSnapshot* CurrentLinkSnapshot() { return t_snapshot; }

// Account numbers (as AccountNumberKey gives them) with their index in the
// accounts, sorted so a number is found by a view without a key string made.
namespace {

class AccountIndex {
 public:
  explicit AccountIndex(const std::vector<LinkAccount>& accounts) {
    keys_.reserve(accounts.size());
    std::string buffer;
    // The key may be a view into buffer, which the next number overwrites; emplace_back copies it
    // into a string first.
    for (std::size_t i = 0; i < accounts.size(); ++i) keys_.emplace_back(AccountNumberKey(accounts[i].number, buffer), i);
    // Pairs sort by key, then index: "12-3" at 0 and "123" at 2 give ("123",0), ("123",2), and
    // Find's lower_bound lands on 0, as a scan from the front would.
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

}  // namespace

// The accounts file's lines and their index, as one read made them.
struct LinkAccountFile {
  // The index is built from accounts, so accounts must stay declared before by_number.
  explicit LinkAccountFile(std::string_view bytes) : accounts(ParseLinkAccounts(bytes)), by_number(accounts) {}
  std::vector<LinkAccount> accounts;
  AccountIndex by_number;
};

namespace {

LinkFileCache<LinkAccountFile>& AccountFileCache() {
  // Never deleted, so code running during process exit can still use it.
  static auto* cache =
      new LinkFileCache<LinkAccountFile>(winport::FileMode::kOwnerOnly, [](std::string bytes) {
        return std::make_shared<const LinkAccountFile>(bytes);
      });
  return *cache;
}

LinkFileCache<winport::ProfileSnapshot>& TagFileCache() {
  static auto* cache = new LinkFileCache<winport::ProfileSnapshot>(winport::FileMode::kShared, [](std::string bytes) {
    return std::make_shared<const winport::ProfileSnapshot>(winport::ProfileSnapshot::Bytes{std::move(bytes)});
  });
  return *cache;
}

}  // namespace

// A nested snapshot leaves the pointer alone, and only the one that set it clears it.
LinkSnapshot::LinkSnapshot() {
  if (t_snapshot) return;
  t_snapshot = this;
  outermost_ = true;
}

LinkSnapshot::~LinkSnapshot() {
  if (outermost_) t_snapshot = nullptr;
}

const LinkAccountFile& LinkSnapshot::account_file() const {
  if (!accounts_) accounts_ = AccountFileCache().Get(LinkAccountsFile());
  return *accounts_;
}

const std::vector<LinkAccount>& LinkSnapshot::accounts() const { return account_file().accounts; }

const LinkAccount* LinkSnapshot::FindAccount(std::string_view number) const {
  const LinkAccountFile& file = account_file();
  const std::size_t* found = file.by_number.Find(number);
  return found ? &file.accounts[*found] : nullptr;
}

const winport::ProfileSnapshot& LinkSnapshot::tags() const {
  if (!tags_) tags_ = TagFileCache().Get(LinkTagFile());
  return *tags_;
}

}  // namespace terminal
