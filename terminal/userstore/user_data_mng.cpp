// CUserDataMng: opening the store, settings, strategies and account groups.
// The order log is in order_log_store.cpp.
#include "terminal/userstore/user_data_mng.h"

#include <algorithm>

#include "sent_order_journal.h"
#include "store_database.h"
#include "strategy_columns.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/sise_data.h"
#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

// Column list and placeholders of the strategy table's field columns.
std::string StrategyColumnList() {
  std::string names;
  for (const StrategyColumn& c : kStrategyColumns) names += std::string(names.empty() ? "" : ", ") + c.name;
  return names;
}

// `first` is where the strategy columns begin in the row; LoadStrategyList passes 1 because it
// selects squared_day ahead of them. Cells are matched by position, so the query must list the
// columns with StrategyColumnList.
CStrategyData StrategyFromRow(const SqlRow& row, std::size_t first) {
  CStrategyData s;
  for (std::size_t i = 0; i < std::size(kStrategyColumns); ++i) {
    const StrategyColumn& c = kStrategyColumns[i];
    if (c.text) s.*c.text = row[first + i];
    else s.*c.number = winport::ToInt(row[first + i]);
  }
  return s;
}

// Text values are appended as views into `s`, not as copies, so `s` must stay alive and unchanged
// until the statement has run.
void BindStrategy(const CStrategyData& s, std::vector<SqlValue>& values) {
  for (const StrategyColumn& c : kStrategyColumns) {
    if (c.text) values.emplace_back(std::string_view(s.*c.text));
    else values.emplace_back(static_cast<std::int64_t>(s.*c.number));
  }
}

// The name becomes part of a file path, so only ASCII letters, digits and underscores pass.
// "main_1" is accepted; "main.db" is refused for its dot, and so is an empty name.
bool ValidStoreName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Settings of CConfigData by their stored names.
struct IntSetting {
  const char* name;
  int (CConfigData::*get)() const;
  void (CConfigData::*set)(int);
};
// Loading and saving both walk these tables, so one row here covers both directions. The name is
// the key in the config table: after a rename, rows stored under the old name match nothing on
// load.
const IntSetting kIntSettings[] = {
    {"BatchSquare", &CConfigData::GetBatchSquare, &CConfigData::SetBatchSquare},
    {"BatchSquarePriceType", &CConfigData::GetBatchSquarePriceType, &CConfigData::SetBatchSquarePriceType},
    {"TSMatching", &CConfigData::GetTSMatching, &CConfigData::SetTSMatching},
    {"AlarmAuto", &CConfigData::GetAlarmAuto, &CConfigData::SetAlarmAuto},
    {"AlarmSemiAuto", &CConfigData::GetAlarmSemiAuto, &CConfigData::SetAlarmSemiAuto},
    {"AutoDelete", &CConfigData::GetAutoDelete, &CConfigData::SetAutoDelete},
    {"PreserveTerm", &CConfigData::GetPreserveTerm, &CConfigData::SetPreserveTerm},
    {"Warning", &CConfigData::GetWarning, &CConfigData::SetWarning},
};
struct TextSetting {
  const char* name;
  std::string (CConfigData::*get)() const;
  void (CConfigData::*set)(std::string);
};
const TextSetting kTextSettings[] = {
    {"AlarmAutoFile", &CConfigData::GetAlarmAutoFile, &CConfigData::SetAlarmAutoFile},
    {"AlarmSemiAutoFile", &CConfigData::GetAlarmSemiAutoFile, &CConfigData::SetAlarmSemiAutoFile},
};

}  // namespace

CUserDataMng::CUserDataMng() = default;
CUserDataMng::~CUserDataMng() = default;

CUserDataMng& CUserDataMng::Instance() {
  // Never destroyed: its file closes with DestroyInstance, and screens may
  // call in while the process ends.
  static CUserDataMng* manager = new CUserDataMng;
  return *manager;
}

void CUserDataMng::DestroyInstance() {
  CUserDataMng& store = Instance();
  // The journal closes while db_ is still open, because CloseJournal first copies the waiting
  // entries into the order log.
  store.CloseJournal();
  store.db_.reset();
  Instance().group_accounts_.reset();
  CStrategyList::Instance().Reset({});
  CAccountData::s_InstanceAccount.Clear();
  COrderListManager::Instance().Clear();
  CReadyOrderInfoManager::Instance().Clear();
  CAutoReOrderManager::Instance().Clear();
  CSiseDataManager::Instance().Clear();
  CConfigData::Instance().ResetSettings();
}

// A refused name returns 0 before anything is touched, so a store already open stays open. After
// that point a failed open leaves db_ null, and the methods below answer 0. A journal that cannot
// be opened is no failure: Init still returns 1, with journal_ null.
int CUserDataMng::Init(std::string_view store_name) {
  if (!ValidStoreName(store_name)) return 0;
  // The kept accounts are matched by a data version, which can only be compared within one
  // connection, so they must not outlive the change to another one.
  group_accounts_.reset();
  CloseJournal();
  const std::filesystem::path file =
      winport::MapPath(GetRunTimePath() + "\\user\\" + std::string(store_name) + ".db");
  db_ = StoreDatabase::Open(file);
  if (!db_) return 0;
  journal_ = SentOrderJournal::Open(file);
  // What a process killed before its entries were copied in left behind.
  // The file is emptied only once its entries are in the log and what was no
  // whole record is kept aside; until then it stays for the next open and
  // this one writes its entries directly.
  if (journal_ && !journal_->left_over().empty()) {
    std::string damaged;
    const std::vector<JournalEntry> entries = DecodeJournalRecords(journal_->left_over(), &damaged);
    if (InsertJournalEntries(entries, true) && journal_->KeepAside(damaged)) {
      journal_->Clear();
    } else {
      journal_.reset();
    }
  }
  return 1;
}

// ApplySentOrders needs the journal and unapplied_, so it runs before either is dropped. A zero
// apply_timer_ means that no timer is set, which makes a second call harmless.
void CUserDataMng::CloseJournal() {
  ApplySentOrders();
  if (apply_timer_ != 0) winport::KillTimer(0, apply_timer_);
  apply_timer_ = 0;
  unapplied_.clear();
  journal_.reset();
}

// Commits the changes together. The callback reports nothing, so a write that fails inside it does
// not undo the others, and the result is 1 once the commit succeeds. A method called inside that
// uses Transaction itself, such as SaveGroupAccount, becomes a savepoint and is undone alone if it
// fails.
int CUserDataMng::Batch(const std::function<void()>& changes) {
  if (!db_) return 0;
  // Journaled entries go in first, in a commit of their own: inside, the
  // batch's changes find them, and a batch undone cannot take them along.
  ApplySentOrders();
  return db_->Transaction([&] {
    changes();
    return true;
  }) ? 1 : 0;
}

int CUserDataMng::LoadOrderConfigData() {
  CConfigData& config = CConfigData::Instance();
  // The reset comes before the query, so a setting without a row keeps the value ResetSettings
  // gave it, and a failed load does not leave earlier settings in place. Rows with a name in
  // neither table are ignored.
  config.ResetSettings();
  std::vector<SqlRow> rows;
  if (!db_ || !db_->Query("SELECT name, value FROM config WHERE securities = ? AND user_id = ?",
                          {config.GetSecurities(), config.GetUserId()}, &rows)) {
    return 0;
  }
  for (const SqlRow& row : rows) {
    for (const IntSetting& s : kIntSettings) {
      if (row[0] == s.name) (config.*s.set)(winport::ToInt(row[1]));
    }
    for (const TextSetting& s : kTextSettings) {
      if (row[0] == s.name) (config.*s.set)(row[1]);
    }
  }
  return 1;
}

int CUserDataMng::SaveOrderConfigData() {
  if (!db_) return 0;
  const CConfigData& config = CConfigData::Instance();
  const std::string securities = config.GetSecurities();
  const std::string user = config.GetUserId();
  // All settings are saved or none: after the first failed write `ok` skips the rest, and
  // returning false rolls back those already made. INSERT OR REPLACE relies on the primary key
  // (securities, user_id, name), so saving again replaces a row instead of adding one.
  return db_->Transaction([&] {
    const char* sql = "INSERT OR REPLACE INTO config (securities, user_id, name, value) VALUES (?, ?, ?, ?)";
    bool ok = true;
    for (const IntSetting& s : kIntSettings) {
      ok = ok && db_->Execute(sql, {securities, user, s.name, std::to_string((config.*s.get)())});
    }
    for (const TextSetting& s : kTextSettings) {
      ok = ok && db_->Execute(sql, {securities, user, s.name, (config.*s.get)()});
    }
    return ok;
  }) ? 1 : 0;
}

int CUserDataMng::LoadStrategyList(std::string_view securities, std::string_view user_id) {
  std::vector<SqlRow> rows;
  if (!db_ || !db_->Query("SELECT squared_day, " + StrategyColumnList() +
                              " FROM strategy WHERE securities = ? AND user_id = ? ORDER BY seq",
                          {securities, user_id}, &rows)) {
    // A failed load empties the list, so strategies of a previously loaded user do not remain in
    // it.
    CStrategyList::Instance().Reset({});
    return 0;
  }
  const std::string today = TodayText();
  std::vector<CStrategyData> strategies;
  for (const SqlRow& row : rows) {
    CStrategyData s = StrategyFromRow(row, 1);
    // Every start is a new link to TradeStation, and the forced square is daily.
    s.LinkStarted = 0;
    // A row marked yesterday loads with SquaredToday 0, while one marked today keeps its mark
    // across a restart. The stored row is not changed here.
    if (row[0] != today) s.SquaredToday = 0;
    strategies.push_back(std::move(s));
  }
  CStrategyList::Instance().Reset(std::move(strategies));
  return 1;
}

// Adds a row, taking group and mode from the arguments rather than from `record`. A name the user
// already has violates the primary key, so the insert fails and the result is 0.
int CUserDataMng::InsertStrategy(const CStrategyData& record, std::string_view group, std::string_view mode,
                                 std::string_view securities, std::string_view user_id) {
  if (!db_ || record.Name.empty()) return 0;
  CStrategyData stored = record;
  stored.Group = std::string(group);
  stored.Mode = std::string(mode);
  const std::string today = TodayText();
  // The values must follow the placeholders: securities, user_id and squared_day, then the 32
  // table columns, 35 in all. seq takes no value, since the subquery computes it as one above the
  // highest in the whole table, or 1 when the table is empty. Rows are only sorted by it, so gaps
  // do no harm.
  std::vector<SqlValue> values{securities, user_id, today};
  BindStrategy(stored, values);
  std::string marks;
  for (std::size_t i = 0; i < std::size(kStrategyColumns); ++i) marks += ", ?";
  const bool ok = db_->Execute(
      "INSERT INTO strategy (securities, user_id, seq, squared_day, " + StrategyColumnList() +
          ") VALUES (?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM strategy), ?" + marks + ")",
      values);
  // The list holds the strategies of the configured user, so a row inserted for another one goes
  // to the database only.
  if (ok && securities == CConfigData::Instance().GetSecurities() && user_id == CConfigData::Instance().GetUserId()) {
    CStrategyList::Instance().Put(stored);
  }
  return ok ? 1 : 0;
}

int CUserDataMng::ModifyStrategy(const CStrategyData& record, std::string_view securities,
                                 std::string_view user_id) {
  if (!db_) return 0;
  std::string assignments;
  std::vector<SqlValue> values;
  for (const StrategyColumn& c : kStrategyColumns) {
    if (!c.from_editor) continue;
    assignments += std::string(assignments.empty() ? "" : ", ") + c.name + " = ?";
    if (c.text) values.emplace_back(std::string_view(record.*c.text));
    else values.emplace_back(static_cast<std::int64_t>(record.*c.number));
  }
  // The key values come last because placeholders are bound by position and the WHERE clause
  // follows the assignments.
  values.insert(values.end(), {securities, user_id, record.Name});
  // SQLite counts matched rows even when the new values equal the old, so zero changes means that
  // no such strategy exists, not that the edit was empty.
  if (!db_->Execute("UPDATE strategy SET " + assignments + " WHERE securities = ? AND user_id = ? AND Name = ?",
                    values) ||
      db_->Changes() == 0) {
    return 0;
  }
  if (CStrategyData* listed = CStrategyList::Instance().GetStrategy(record.Name)) {
    // Copies just the editor fields, so the listed object keeps its group, mode, forced-square
    // mark and link state, as its row does.
    for (const StrategyColumn& c : kStrategyColumns) {
      if (!c.from_editor) continue;
      if (c.text) listed->*c.text = record.*c.text;
      else listed->*c.number = record.*c.number;
    }
  }
  return 1;
}

// Group and Mode are not editor columns, so ModifyStrategy leaves them alone and they are changed
// here.
int CUserDataMng::ModifyStrategyGroup(std::string_view name, std::string_view group, std::string_view mode,
                                      std::string_view securities, std::string_view user_id) {
  if (!db_ || !db_->Execute("UPDATE strategy SET StrategyGroup = ?, Mode = ? WHERE securities = ? AND "
                            "user_id = ? AND Name = ?",
                            {group, mode, securities, user_id, name}) ||
      db_->Changes() == 0) {
    return 0;
  }
  if (CStrategyData* listed = CStrategyList::Instance().GetStrategy(name)) {
    listed->Group = std::string(group);
    listed->Mode = std::string(mode);
  }
  return 1;
}

// Deleting a name that has no row still returns 1, unlike the modify methods, because only an SQL
// error counts as failure.
int CUserDataMng::DeleteStrategy(std::string_view name, std::string_view securities, std::string_view user_id) {
  if (!db_ || !db_->Execute("DELETE FROM strategy WHERE securities = ? AND user_id = ? AND Name = ?",
                            {securities, user_id, name})) {
    return 0;
  }
  CStrategyList::Instance().Remove(name);
  return 1;
}

// Writes every column of the configured user's row, including those ModifyStrategy leaves out. It
// does not touch the list: CStrategyList::UpdateStrategy calls it first and then updates its own
// copy. Being an UPDATE, it returns 0 for a strategy that was never inserted.
int CUserDataMng::StoreStrategy(const CStrategyData& record) {
  if (!db_) return 0;
  const CConfigData& config = CConfigData::Instance();
  std::string assignments;
  for (const StrategyColumn& c : kStrategyColumns) {
    assignments += std::string(assignments.empty() ? "" : ", ") + c.name + " = ?";
  }
  // The day of a forced-square mark, so the mark counts for that day only.
  const std::string squared_day = record.SquaredToday ? TodayText() : std::string();
  const std::string securities = config.GetSecurities();
  const std::string user = config.GetUserId();
  std::vector<SqlValue> values{squared_day};
  BindStrategy(record, values);
  values.insert(values.end(), {securities, user, record.Name});
  return db_->Execute("UPDATE strategy SET squared_day = ?, " + assignments +
                          " WHERE securities = ? AND user_id = ? AND Name = ?",
                      values) &&
                 db_->Changes() > 0
             ? 1
             : 0;
}

int CUserDataMng::GetGroupList(CAccountGroup& groups, std::string_view securities, std::string_view user_id) {
  std::vector<SqlRow> rows;
  if (!db_ || !db_->Query("SELECT name, kind, multiplier FROM account_group WHERE securities = ? AND user_id = ? "
                          "ORDER BY seq",
                          {securities, user_id}, &rows)) {
    return 0;
  }
  // Cleared only after the query succeeded, so on failure the caller's groups stay as they were.
  // GetGroupAccountList, by contrast, clears its output first.
  groups.ClearGroup();
  for (SqlRow& row : rows) groups.Add(ACCOUNT_GROUP{std::move(row[0]), std::move(row[1]), std::move(row[2])});
  return 1;
}

// Answers from the rows kept by the last read when the same group is asked for and no other
// connection has committed since. This connection's own commits leave the data version as it is,
// so DeleteGroup and SaveGroupAccount drop the kept rows themselves, and any new code here that
// writes group_account must do so too. A result of 0 means either failure or an empty group.
int CUserDataMng::GetGroupAccountList(CAccountData& accounts, std::string_view group, std::string_view securities,
                                      std::string_view user_id) {
  accounts.Clear();
  if (!db_) return 0;
  // Read before the rows: rows newer than the version only make the next
  // call read again.
  const std::optional<std::int64_t> version = db_->DataVersion();
  const GroupAccounts* kept = group_accounts_ ? &*group_accounts_ : nullptr;
  if (version && kept && kept->data_version == *version && kept->group == group && kept->securities == securities &&
      kept->user_id == user_id) {
    accounts = kept->accounts;
    return accounts.GetAccountCount();
  }
  std::vector<SqlRow> rows;
  if (!db_->Query("SELECT account, name, data2, type, data4, data5, data6, data7, mask, multiplier FROM "
                  "group_account WHERE securities = ? AND user_id = ? AND group_name = ? ORDER BY seq",
                  {securities, user_id, group}, &rows)) {
    return 0;
  }
  for (SqlRow& r : rows) {
    accounts.AddAccount(r[0], ACCOUNT_DATA{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9]});
  }
  // Rows read inside a transaction may yet be undone: not kept.
  if (version && !db_->InTransaction()) {
    group_accounts_ = GroupAccounts{std::string(securities), std::string(user_id), std::string(group), *version,
                                    accounts};
  }
  return accounts.GetAccountCount();
}

int CUserDataMng::AddGroup(std::string_view name, std::string_view kind, std::string_view multiplier,
                           std::string_view securities, std::string_view user_id) {
  // Trim serves only to refuse a blank name; the name is stored as given. A duplicate fails on the
  // primary key and also returns 0.
  if (!db_ || winport::Trim(name).empty()) return 0;
  return db_->Execute("INSERT INTO account_group (securities, user_id, seq, name, kind, multiplier) VALUES "
                      "(?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM account_group), ?, ?, ?)",
                      {securities, user_id, name, kind, multiplier})
             ? 1
             : 0;
}

int CUserDataMng::DeleteGroup(std::string_view name, std::string_view securities, std::string_view user_id) {
  if (!db_) return 0;
  group_accounts_.reset();
  // The group row is deleted last because Changes reports on the latest statement only. A group
  // without accounts is thus still deleted with result 1, while an unknown group changes 0 rows,
  // which undoes the whole transaction.
  return db_->Transaction([&] {
    return db_->Execute("DELETE FROM group_account WHERE securities = ? AND user_id = ? AND group_name = ?",
                        {securities, user_id, name}) &&
           db_->Execute("DELETE FROM account_group WHERE securities = ? AND user_id = ? AND name = ?",
                        {securities, user_id, name}) &&
           db_->Changes() > 0;
  }) ? 1 : 0;
}

// Replaces the group's accounts as a whole. The old rows are deleted and the new ones inserted in
// one transaction, so a failed insert brings the old ones back. An empty `accounts` leaves the
// group with none.
int CUserDataMng::SaveGroupAccount(std::string_view group, const CAccountData& accounts,
                                   std::string_view securities, std::string_view user_id) {
  if (!db_) return 0;
  group_accounts_.reset();
  return db_->Transaction([&] {
    std::vector<SqlRow> known;
    // The schema has no foreign key from group_account to account_group, so this check is what
    // keeps accounts from being stored under a group that does not exist.
    if (!db_->Query("SELECT name FROM account_group WHERE securities = ? AND user_id = ? AND name = ?",
                    {securities, user_id, group}, &known) ||
        known.empty()) {
      return false;
    }
    if (!db_->Execute("DELETE FROM group_account WHERE securities = ? AND user_id = ? AND group_name = ?",
                      {securities, user_id, group})) {
      return false;
    }
    // Numbering restarts for each save: three accounts get 1, 2 and 3, and GetGroupAccountList
    // returns them in that order.
    std::int64_t seq = 0;
    for (const ACCOUNT_DATA& a : accounts.accounts()) {
      if (!db_->Execute("INSERT INTO group_account (securities, user_id, group_name, seq, account, name, data2, "
                        "type, data4, data5, data6, data7, mask, multiplier) VALUES "
                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {securities, user_id, group, ++seq, a.m_strAccount, a.m_strName, a.m_strData2, a.m_strType,
                         a.m_strData4, a.m_strData5, a.m_strData6, a.m_strData7, a.m_strMask, a.m_strMultiplier})) {
        return false;
      }
    }
    return true;
  }) ? 1 : 0;
}

}  // namespace terminal
