// CUserDataMng: the data store's persistent side, process-wide.
//
// Init opens (or creates) the SQLite file "<run-time path>\user\<store
// name>.db"; strategies, account groups with their accounts, the settings of
// CConfigData and the order log live there, per securities firm and user id.
// Passwords are never written: no table has a column for one.  Every change is
// one transaction, so a crash leaves the last whole state; a Batch makes the
// changes of one step (a signal's orders) one transaction.  A change is kept
// once its call returns, even when the process is killed right after; only a
// power cut may lose the last ones (the store logs ahead and does not wait
// for the disk on every commit).  DestroyInstance
// closes the file and empties every in-memory manager of the data store
// (strategy list, accounts, order list, ready-order queue, re-orders, quote
// cache), as the screen that opened the store ends.
//
// Calls before Init (or after a failed one) change nothing and report
// failure.  Results: 1 success, 0 failure, except where a count is named.
// UI thread only.
#ifndef TERMINAL_USERSTORE_USER_DATA_MNG_H_
#define TERMINAL_USERSTORE_USER_DATA_MNG_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "terminal/userstore/account_data.h"
#include "terminal/userstore/order_log.h"
#include "terminal/userstore/request_order.h"
#include "terminal/userstore/strategy_data.h"

namespace terminal {

class SentOrderJournal;
class StoreDatabase;

class CUserDataMng {
 public:
  static CUserDataMng& Instance();
  // Closes the store and empties the in-memory managers.
  static void DestroyInstance();

  // `store_name`: letters, digits and '_' only ("TSAutoOrder_QZ").
  int Init(std::string_view store_name);
  bool IsOpen() const { return db_ != nullptr; }

  // Settings of CConfigData's firm and user.
  int LoadOrderConfigData();
  int SaveOrderConfigData();

  // Fills CStrategyList.  LinkStarted starts at 0 for every load, and a
  // SquaredToday mark of an earlier day is cleared.
  int LoadStrategyList(std::string_view securities, std::string_view user_id);
  // Stores a new strategy with its group and mode; 0 when the name exists.
  int InsertStrategy(const CStrategyData& record, std::string_view group, std::string_view mode,
                     std::string_view securities, std::string_view user_id);
  // Stores the editor's fields 3-28 of the record; the stored Group, Mode,
  // SquaredToday, LinkMode and LinkStarted stay.
  int ModifyStrategy(const CStrategyData& record, std::string_view securities, std::string_view user_id);
  int ModifyStrategyGroup(std::string_view name, std::string_view group, std::string_view mode,
                          std::string_view securities, std::string_view user_id);
  int DeleteStrategy(std::string_view name, std::string_view securities, std::string_view user_id);
  // Every field of the strategy as given (CStrategyList::UpdateStrategy).
  int StoreStrategy(const CStrategyData& record);

  // Groups in the order they were added.
  int GetGroupList(CAccountGroup& groups, std::string_view securities, std::string_view user_id);
  // Fills `accounts` with the group's accounts; returns their count.
  int GetGroupAccountList(CAccountData& accounts, std::string_view group, std::string_view securities,
                          std::string_view user_id);
  int AddGroup(std::string_view name, std::string_view kind, std::string_view multiplier,
               std::string_view securities, std::string_view user_id);
  int DeleteGroup(std::string_view name, std::string_view securities, std::string_view user_id);
  // Replaces the group's accounts.
  int SaveGroupAccount(std::string_view group, const CAccountData& accounts, std::string_view securities,
                       std::string_view user_id);

  // Order log.  AddOrder appends the order, or updates the entry of the same
  // order (same key, account and order time); AddRealFilled updates the
  // entry of the order's number and account (appending when there is none).
  int AddOrder(const CRequestOrder& order);
  // Records an order handed to the ready-order queue, before it is sent:
  // state "주문전송" until its reply's AddOrder settles the same entry.  The
  // order is new, so its entry is always appended: an earlier order that had
  // the same key in the same second keeps its own.
  int AddSentOrder(const CRequestOrder& order);
  // AddSentOrder for the orders of one signal, without holding up their
  // order TR: their entries are appended, as one record, to a journal beside
  // the store, which keeps them once the call returns even if the process is
  // killed right after; they are copied into the order log (one transaction)
  // before the next call that reads or writes it, at the latest a moment
  // later from the loop, at DestroyInstance, or, after a kill, when the store
  // is opened again.  Until then other programs do not see them.  Without
  // the journal (another program holds it), and inside a Batch, the entries
  // go in directly.
  int AddSentOrders(const std::vector<const CRequestOrder*>& orders);
  int AddRealFilled(const CRequestOrder& order);
  // Entries with order time in [from, to] (14-character texts).  `fill`:
  // "전체" or "" every entry, "체결확인" filled ones, "미체결" the others;
  // `account` "전체"/"" every account; `strategy` "전체"/"" every strategy.
  // Returns the count.
  int GetOrderLog(COrderLogList& entries, std::string_view from, std::string_view to,
                  std::string_view securities, std::string_view user_id, std::string_view fill,
                  std::string_view account, std::string_view strategy);
  // `key`: "%Y%m%d" date, account, order number "%07d".  Sets the filled
  // quantity and price and the state; 1 when an entry was found.
  int RepairOrderLog(std::string_view key, std::string_view order_number, std::string_view filled_qty,
                     std::string_view filled_price, std::string_view unfilled_qty);
  // Deletes the entries with order time in [from, to]; returns the count.
  int DeleteOrderLog(std::string_view from, std::string_view to, std::string_view securities,
                     std::string_view user_id);

  // Runs `changes` (calls of this class) as one transaction: they reach the
  // file together, with one commit.  A change that fails inside is undone
  // alone, as it would be outside.  0 when the store is closed or the commit
  // failed.
  int Batch(const std::function<void()>& changes);

  // Copies the journal's entries into the order log; false when the store
  // could not take them (they wait for the next try).
  bool ApplySentOrders();

 private:
  CUserDataMng();
  ~CUserDataMng();

  // The accounts of the group read last and the file's data version then:
  // every signal reads its group, which seldom changes.  Kept while no other
  // connection has committed to the file and no group was changed here.
  struct GroupAccounts {
    std::string securities, user_id, group;
    std::int64_t data_version = 0;
    CAccountData accounts;
  };

  // Entries of `entries` go in as one transaction; with `skip_present` an
  // entry the log holds already is left out (a journal found on opening may
  // have reached the log before its process ended).
  bool InsertJournalEntries(const std::vector<std::vector<std::variant<std::string, std::int64_t>>>& entries,
                            bool skip_present);

  // Copies what the journal holds in and lets the file go.
  void CloseJournal();

  // The loop's wait before the journal's entries are copied in by its timer.
  static constexpr unsigned kApplyDelayMs = 10;

  std::unique_ptr<StoreDatabase> db_;
  std::unique_ptr<SentOrderJournal> journal_;
  std::string unapplied_;  // the journal's records not yet in the order log
  std::uintptr_t apply_timer_ = 0;
  std::optional<GroupAccounts> group_accounts_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_USER_DATA_MNG_H_
