// Accounts and account groups of the data store.
//
// CAccountData is a list of accounts by number; the process-wide instance
// CAccountData::s_InstanceAccount holds every account of the user (filled by
// the screen at start), and CUserDataMng::GetGroupAccountList fills local
// lists with the accounts of one group.  CAccountGroup is a list of the user's
// groups as CUserDataMng::GetGroupList fills it.  Account numbers are matched
// with or without '-'.  UI thread only.
#ifndef TERMINAL_USERSTORE_ACCOUNT_DATA_H_
#define TERMINAL_USERSTORE_ACCOUNT_DATA_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// ACCOUNT_DATA: ten texts of one account.
struct ACCOUNT_DATA {
  std::string m_strAccount;     // 0: number without '-'
  std::string m_strName;        // 1: holder name
  std::string m_strData2;       // 2
  std::string m_strType;        // 3: account kind ("위탁", "코스피선물", "코스닥선물")
  std::string m_strData4;       // 4-7
  std::string m_strData5;
  std::string m_strData6;
  std::string m_strData7;
  std::string m_strMask;        // 8: display mask such as "###-##-######"
  std::string m_strMultiplier;  // 9: order multiplier
};

class CAccountData {
 public:
  static CAccountData s_InstanceAccount;

  // Adds (or replaces, by number) one account.
  void AddAccount(std::string_view account, const ACCOUNT_DATA& data);
  void AddAccount(std::string account, std::string name, std::string data2, std::string type, std::string data4,
                  std::string data5, std::string data6, std::string data7, std::string mask,
                  std::string multiplier);
  void Clear() { list_.reset(); }

  int GetAccountCount() const { return static_cast<int>(accounts().size()); }
  // The index-th account number ("" past the end); GetAccount is the same.
  std::string GetSeqAccount(int index) const;
  std::string GetAccount(int index) const { return GetSeqAccount(index); }
  // Display form of the index-th account / of an account number.
  std::string GetMaskAccount(int index) const;
  std::string GetMaskedAccount(std::string_view account) const;
  std::string GetAccountName(std::string_view account) const;
  std::string GetAccountType(std::string_view account) const;
  // The stored text, empty included; "1" when the account is not listed.
  std::string GetAccountMultiplier(std::string_view account) const;
  // 1 for a stock ("위탁") account.
  int IsStockAccount(std::string_view account) const;
  const ACCOUNT_DATA* Find(std::string_view account) const;
  const std::vector<ACCOUNT_DATA>& accounts() const;

 private:
  // The accounts in the order added, and their positions sorted by number.
  struct List {
    std::vector<ACCOUNT_DATA> accounts;
    std::vector<std::size_t> by_number;
  };
  // The first position in `by_number` whose account number is not below
  // `number`.
  static std::vector<std::size_t>::const_iterator LowerBound(const List& list, std::string_view number);
  // The list to change, copied first when another list shares it.
  List& Own();

  // Shared by copies until one of them changes: the store hands out a
  // group's cached accounts on every signal.  Null when empty.
  std::shared_ptr<List> list_;
};

// The display form of an account number through a mask of '#' places ("" or
// no mask: "###-##-######"); characters beyond the mask are appended.
std::string MaskAccount(std::string_view account, std::string_view mask);
std::string AccountWithoutDashes(std::string_view account);

struct ACCOUNT_GROUP {
  std::string name;
  std::string type;        // account kind of the group
  std::string multiplier;  // default multiplier
};

class CAccountGroup {
 public:
  void ClearGroup() { groups_.clear(); }
  void Add(ACCOUNT_GROUP group) { groups_.push_back(std::move(group)); }
  int GetGroupCount() const { return static_cast<int>(groups_.size()); }
  std::string GetGroupName(int index) const;
  std::string GetGroupType(int index) const;
  std::string GetGroupMultiplier(int index) const;

 private:
  const ACCOUNT_GROUP* At(int index) const;
  std::vector<ACCOUNT_GROUP> groups_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_ACCOUNT_DATA_H_
