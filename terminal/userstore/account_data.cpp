/*
 * Stores accounts under their dash-free numbers and answers lookups of name, type, multiplier and
 * masked form. Entries stay in the order they were added, while a second vector of positions,
 * sorted by number, serves the binary search. Copies of a CAccountData can share one list; a
 * change first goes through Own(), which clones a shared list. Masking also consults the static
 * s_InstanceAccount when the object has no mask of its own. Account groups are read by index only.
 */
#include "terminal/userstore/account_data.h"

#include <algorithm>

#include "terminal/linkboard/linkboard.h"
#include "winport/base/text.h"

namespace terminal {

CAccountData CAccountData::s_InstanceAccount;

std::string AccountWithoutDashes(std::string_view account) {
  std::string buffer;
  // Copied into a string of its own before the local buffer goes away.
  return std::string(AccountNumberKey(account, buffer));
}

// Each '#' takes the next digit and other mask characters are copied. With the default mask,
// 1234567831 becomes 123-45-67831.
std::string MaskAccount(std::string_view account, std::string_view mask) {
  if (mask.empty()) mask = "###-##-######";
  const std::string digits = AccountWithoutDashes(account);
  std::string out;
  std::size_t next = 0;
  for (char m : mask) {
    // Stopping here leaves no trailing separator: 12345 gives 123-45, not 123-45-.
    if (next >= digits.size()) break;
    out.push_back(m == '#' ? digits[next++] : m);
  }
  // Digits beyond the mask are appended, so a short mask never loses part of the number.
  out += digits.substr(next);
  return out;
}

const std::vector<ACCOUNT_DATA>& CAccountData::accounts() const {
  // Static, so the returned reference stays valid when there is no list.
  static const std::vector<ACCOUNT_DATA> kNone;
  return list_ ? list_->accounts : kNone;
}

// Finds the first position whose account number is not below the wanted one. Numbers compare as
// text, and by_number must already be sorted that way.
std::vector<std::size_t>::const_iterator CAccountData::LowerBound(const List& list, std::string_view number) {
  return std::lower_bound(list.by_number.begin(), list.by_number.end(), number,
                          [&list](std::size_t at, std::string_view wanted) {
                            return std::string_view(list.accounts[at].m_strAccount) < wanted;
                          });
}

CAccountData::List& CAccountData::Own() {
  if (!list_) {
    list_ = std::make_shared<List>();
  } else if (list_.use_count() > 1) {
    // Another object holds this list too. A plain copy is enough because by_number stores
    // positions, not pointers.
    list_ = std::make_shared<List>(*list_);
  }
  return *list_;
}

void CAccountData::AddAccount(std::string_view account, const ACCOUNT_DATA& data) {
  // Copied before the list changes, since data may refer to an entry of this same list.
  ACCOUNT_DATA entry = data;
  entry.m_strAccount = AccountWithoutDashes(account);
  List& own = Own();
  // Searched only after Own(), because a clone would leave the iterator pointing into the old
  // list.
  const auto at = LowerBound(own, entry.m_strAccount);
  if (at != own.by_number.end() && own.accounts[*at].m_strAccount == entry.m_strAccount) {
    // A known number is replaced in place, so its index and the sort order stay as they were.
    own.accounts[*at] = std::move(entry);
    return;
  }
  // The current size is the position the entry takes on the next line. Adding 300 and then 100
  // gives accounts {300, 100} and by_number {1, 0}.
  own.by_number.insert(at, own.accounts.size());
  own.accounts.push_back(std::move(entry));
}

void CAccountData::AddAccount(std::string account, std::string name, std::string data2, std::string type,
                              std::string data4, std::string data5, std::string data6, std::string data7,
                              std::string mask, std::string multiplier) {
  // The account is copied, not moved, because the first argument still views the same string.
  AddAccount(account, ACCOUNT_DATA{account, std::move(name), std::move(data2), std::move(type), std::move(data4),
                                   std::move(data5), std::move(data6), std::move(data7), std::move(mask),
                                   std::move(multiplier)});
}

// Accepts the number with or without dashes. The pointer lasts only until the list next changes,
// as adding an account can reallocate the entries.
const ACCOUNT_DATA* CAccountData::Find(std::string_view account) const {
  if (!list_) return nullptr;
  std::string buffer;
  const std::string_view wanted = AccountNumberKey(account, buffer);
  const auto at = LowerBound(*list_, wanted);
  if (at == list_->by_number.end() || list_->accounts[*at].m_strAccount != wanted) return nullptr;
  return &list_->accounts[*at];
}

std::string CAccountData::GetSeqAccount(int index) const {
  if (index < 0 || index >= GetAccountCount()) return {};
  return accounts()[static_cast<std::size_t>(index)].m_strAccount;
}

std::string CAccountData::GetMaskAccount(int index) const { return GetMaskedAccount(GetSeqAccount(index)); }

// Takes the mask from this object, then from s_InstanceAccount, then the default in MaskAccount.
// An account unknown to both is still masked; one without digits gives empty text.
std::string CAccountData::GetMaskedAccount(std::string_view account) const {
  if (AccountWithoutDashes(account).empty()) return {};
  const ACCOUNT_DATA* own = Find(account);
  const ACCOUNT_DATA* user = s_InstanceAccount.Find(account);
  std::string mask = own ? own->m_strMask : std::string();
  if (mask.empty() && user) mask = user->m_strMask;
  return MaskAccount(account, mask);
}

std::string CAccountData::GetAccountName(std::string_view account) const {
  const ACCOUNT_DATA* entry = Find(account);
  return entry ? entry->m_strName : std::string();
}

std::string CAccountData::GetAccountType(std::string_view account) const {
  const ACCOUNT_DATA* entry = Find(account);
  return entry ? entry->m_strType : std::string();
}

std::string CAccountData::GetAccountMultiplier(std::string_view account) const {
  // An unknown account counts as a multiplier of 1, unlike an unknown group, which gives empty
  // text.
  const ACCOUNT_DATA* entry = Find(account);
  // An empty multiplier stays empty: it orders nothing, as a multiplier of 0.
  return entry ? entry->m_strMultiplier : std::string("1");
}

int CAccountData::IsStockAccount(std::string_view account) const {
  // Both sides must be in code page 949 for the comparison to hold. An unknown account has an
  // empty type and gives 0.
  return GetAccountType(account) == winport::cp949(u8"위탁") ? 1 : 0;
}

// Null for an index out of range, which the getters below turn into empty text.
const ACCOUNT_GROUP* CAccountGroup::At(int index) const {
  if (index < 0 || index >= GetGroupCount()) return nullptr;
  return &groups_[static_cast<std::size_t>(index)];
}

std::string CAccountGroup::GetGroupName(int index) const {
  const ACCOUNT_GROUP* g = At(index);
  return g ? g->name : std::string();
}

std::string CAccountGroup::GetGroupType(int index) const {
  const ACCOUNT_GROUP* g = At(index);
  return g ? g->type : std::string();
}

std::string CAccountGroup::GetGroupMultiplier(int index) const {
  const ACCOUNT_GROUP* g = At(index);
  return g ? g->multiplier : std::string();
}

}  // namespace terminal
