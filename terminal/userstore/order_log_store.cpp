// CUserDataMng: the order log.  Each entry is one order; AddSentOrder(s),
// AddOrder and AddRealFilled keep its state current.  The order's password is not among
// the columns.  Entries a signal journaled before its order TR went are
// copied in before any other call reads or writes the log.
#include <initializer_list>

#include "sent_order_journal.h"
#include "store_database.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

// The values of one order for the log's columns, in the column order of
// kInsertSql.  Views of the order's texts: a LogValues lives no longer
// than the order it was made of.
struct LogValues {
  std::string owned_securities, owned_user, account, message;  // not texts of the order as they are
  std::string_view securities, user, key, time, strategy, code, trade_type, quantity, filled_qty, filled_price,
      price, org_order_no, order_no, state, price_type, auto_type, unfilled_qty;
  std::int64_t result = 0;

  explicit LogValues(const CRequestOrder& order)
      : account(AccountWithoutDashes(order.m_strAccount)),
        message(order.GetRequestMsg()),
        key(order.m_strOrderKey),
        time(order.m_strOrderTime),
        strategy(order.m_strSystem),
        code(order.m_strCode),
        trade_type(order.m_strTradeType),
        quantity(order.m_strQuantity),
        filled_qty(order.m_strData6),
        filled_price(order.m_strData7),
        price(order.m_strPrice),
        org_order_no(order.m_strOrgOrderNo),
        order_no(order.m_strOrderNo),
        price_type(order.m_strPriceType),
        auto_type(order.m_strAutoType),
        unfilled_qty(order.m_strData8),
        result(order.GetRequestReqult()) {
    const CConfigData& config = CConfigData::Instance();
    if (order.m_strSecurities.empty()) owned_securities = config.GetSecurities();
    if (order.m_strUserId.empty()) owned_user = config.GetUserId();
    securities = order.m_strSecurities.empty() ? std::string_view(owned_securities) : order.m_strSecurities;
    user = order.m_strUserId.empty() ? std::string_view(owned_user) : order.m_strUserId;
    // Without a state of its own, an order is accepted or refused by its
    // result.  Converted once: every order of a signal comes through here.
    static const std::string kAccepted = winport::cp949(u8"주문확인");
    static const std::string kRefused = winport::cp949(u8"접수실패");
    state = !order.m_strData5.empty() ? std::string_view(order.m_strData5) : result == 1 ? kAccepted : kRefused;
  }
  LogValues(const LogValues&) = delete;  // the views would follow the original's owned texts
  LogValues& operator=(const LogValues&) = delete;

  // The changing columns' values after `front`, in one vector sized for
  // `back` more.
  std::vector<SqlValue> Changing(std::initializer_list<SqlValue> front = {}, std::size_t back = 0) const {
    std::vector<SqlValue> values;
    values.reserve(front.size() + kChangingCount + back);
    values.insert(values.end(), front.begin(), front.end());
    values.insert(values.end(), {strategy, code, trade_type, quantity, filled_qty, filled_price, price, org_order_no,
                                 order_no, message, state, price_type, result, auto_type, unfilled_qty});
    return values;
  }
  // Every column's value, in the order of kInsertSql.
  std::vector<SqlValue> All() const { return Changing({securities, user, key, time, account}); }
  static constexpr std::size_t kChangingCount = 15;
};

constexpr const char* kChangingColumns =
    "strategy = ?, code = ?, trade_type = ?, quantity = ?, filled_qty = ?, filled_price = ?, price = ?, "
    "org_order_no = ?, order_no = ?, message = ?, state = ?, price_type = ?, result = ?, auto_type = ?, "
    "unfilled_qty = ?";

constexpr const char* kInsertSql =
    "INSERT INTO order_log (securities, user_id, order_key, order_time, account, strategy, code, trade_type, "
    "quantity, filled_qty, filled_price, price, org_order_no, order_no, message, state, price_type, result, "
    "auto_type, unfilled_qty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Whether an entry holds exactly these values (in the order of the insert).
constexpr const char* kSameEntrySql =
    "SELECT 1 FROM order_log WHERE securities = ? AND user_id = ? AND order_key = ? AND order_time = ? AND "
    "account = ? AND strategy = ? AND code = ? AND trade_type = ? AND quantity = ? AND filled_qty = ? AND "
    "filled_price = ? AND price = ? AND org_order_no = ? AND order_no = ? AND message = ? AND state = ? AND "
    "price_type = ? AND result = ? AND auto_type = ? AND unfilled_qty = ? LIMIT 1";

bool Insert(StoreDatabase& db, const LogValues& v) { return db.Execute(kInsertSql, v.All()); }

// The update of an entry's changing columns where `where` holds; each caller
// builds its text once.
std::string UpdateSql(const char* where) {
  return std::string("UPDATE order_log SET ") + kChangingColumns + " WHERE " + where;
}

// Runs `update_sql` with the entry's values and `where_values`; true when an
// entry changed.
bool Update(StoreDatabase& db, const LogValues& v, const std::string& update_sql,
            std::initializer_list<SqlValue> where_values) {
  std::vector<SqlValue> values = v.Changing({}, where_values.size());
  values.insert(values.end(), where_values.begin(), where_values.end());
  return db.Execute(update_sql, values) && db.Changes() > 0;
}

// Updates the entry of the same order (key, account and order time), or
// appends one.  No transaction of its own: only one of the two statements
// writes, and each is whole or nothing by itself.
int AddLogEntry(StoreDatabase* db, const LogValues& v) {
  if (!db) return 0;
  static const std::string kUpdateSql =
      UpdateSql("id = (SELECT id FROM order_log WHERE securities = ? AND user_id = ? AND order_key = ? AND "
                "account = ? AND order_time = ? ORDER BY id DESC LIMIT 1)");
  return Update(*db, v, kUpdateSql, {v.securities, v.user, v.key, v.account, v.time}) || Insert(*db, v) ? 1 : 0;
}

std::string UpTo14(std::string_view bound) { return std::string(bound.substr(0, 14)); }

// The state of an order handed to the queue until its reply settles it.
const std::string& SentState() {
  static const std::string kSent = winport::cp949(u8"주문전송");
  return kSent;
}

// Calls of the loop's timer: the journal's entries a moment after the order
// TR they came with has gone, when no other call took them in before.
void ApplyTick(winport::HWND, winport::UINT, std::uintptr_t, winport::DWORD) {
  CUserDataMng::Instance().ApplySentOrders();
}

}  // namespace

int CUserDataMng::AddOrder(const CRequestOrder& order) {
  ApplySentOrders();
  return AddLogEntry(db_.get(), LogValues(order));
}

int CUserDataMng::AddSentOrder(const CRequestOrder& order) {
  if (!db_) return 0;
  ApplySentOrders();
  LogValues v(order);
  v.state = SentState();
  return Insert(*db_, v) ? 1 : 0;
}

int CUserDataMng::AddSentOrders(const std::vector<const CRequestOrder*>& orders) {
  if (!db_) return 0;
  if (orders.empty()) return 1;
  std::vector<std::unique_ptr<LogValues>> values;
  std::vector<std::vector<SqlValue>> entries;
  values.reserve(orders.size());
  entries.reserve(orders.size());
  for (const CRequestOrder* order : orders) {
    values.push_back(std::make_unique<LogValues>(*order));
    values.back()->state = SentState();
    entries.push_back(values.back()->All());
  }
  // Inside a Batch they are part of its transaction.
  if (journal_ && !db_->InTransaction()) {
    std::string record;
    EncodeJournalRecord(entries, &record);
    if (journal_->Append(record)) {
      unapplied_ += record;
      if (apply_timer_ == 0) apply_timer_ = winport::SetTimer(0, 0, kApplyDelayMs, ApplyTick);
      return 1;
    }
    // What the file took of the record would end its reading: the entries go
    // into the log now, and the journal starts again empty.  When the log
    // cannot take them either, later signals write to it directly; the file
    // stays for the next open (whose replay skips what reached the log).
    unapplied_ += record;
    if (ApplySentOrders()) return 1;
    journal_.reset();
    return 0;
  }
  ApplySentOrders();  // a journal given up keeps what it took, in order, first
  return db_->Transaction([&] {
    for (const std::vector<SqlValue>& entry : entries) {
      if (!db_->Execute(kInsertSql, entry)) return false;
    }
    return true;
  }) ? 1 : 0;
}

bool CUserDataMng::ApplySentOrders() {
  if (unapplied_.empty() || !db_) return true;
  const std::vector<JournalEntry> entries = DecodeJournalRecords(unapplied_);
  if (!InsertJournalEntries(entries, false)) return false;
  unapplied_.clear();
  if (apply_timer_ != 0) winport::KillTimer(0, apply_timer_);
  apply_timer_ = 0;
  if (journal_) journal_->Clear();
  return true;
}

bool CUserDataMng::InsertJournalEntries(const std::vector<JournalEntry>& entries, bool skip_present) {
  return db_->Transaction([&] {
    for (const JournalEntry& entry : entries) {
      const std::vector<SqlValue> values = EntryValues(entry);
      if (skip_present) {
        std::vector<SqlRow> same;
        if (!db_->Query(kSameEntrySql, values, &same)) return false;
        if (!same.empty()) continue;
      }
      if (!db_->Execute(kInsertSql, values)) return false;
    }
    return true;
  });
}

int CUserDataMng::AddRealFilled(const CRequestOrder& order) {
  if (!db_) return 0;
  ApplySentOrders();
  const LogValues v(order);
  const std::int64_t number = KeyValue(order.m_strOrderNo);
  static const std::string kUpdateSql =
      UpdateSql("id = (SELECT id FROM order_log WHERE securities = ? AND user_id = ? AND account = ? "
                "AND CAST(order_no AS INTEGER) = ? ORDER BY id DESC LIMIT 1)");
  // As AddLogEntry: one statement writes.
  return (number > 0 && Update(*db_, v, kUpdateSql, {v.securities, v.user, v.account, number})) || Insert(*db_, v)
             ? 1
             : 0;
}

int CUserDataMng::GetOrderLog(COrderLogList& entries, std::string_view from, std::string_view to,
                              std::string_view securities, std::string_view user_id, std::string_view fill,
                              std::string_view account, std::string_view strategy) {
  entries.clear();
  if (!db_) return 0;
  ApplySentOrders();
  const std::string all = winport::cp949(u8"전체");
  std::string sql =
      "SELECT order_key, order_time, strategy, account, code, trade_type, quantity, filled_qty, filled_price, "
      "price, org_order_no, order_no, message, state, price_type FROM order_log WHERE securities = ? AND "
      "user_id = ? AND order_time >= ? AND order_time <= ?";
  const std::string low = UpTo14(from);
  const std::string high = UpTo14(to);
  const std::string account_key = AccountWithoutDashes(account);
  std::vector<SqlValue> values{securities, user_id, low, high};
  if (fill == winport::cp949(u8"체결확인")) {
    sql += " AND CAST(filled_qty AS INTEGER) > 0";
  } else if (fill == winport::cp949(u8"미체결")) {
    sql += " AND CAST(filled_qty AS INTEGER) < CAST(quantity AS INTEGER)";
  }
  if (!account_key.empty() && account != all) {
    sql += " AND account = ?";
    values.emplace_back(account_key);
  }
  if (!strategy.empty() && strategy != all) {
    sql += " AND strategy = ?";
    values.emplace_back(strategy);
  }
  sql += " ORDER BY order_time, id";
  std::vector<SqlRow> rows;
  if (!db_->Query(sql, values, &rows)) return 0;
  for (SqlRow& r : rows) {
    entries.push_back(COrderLogData{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12],
                                    r[13], r[14]});
  }
  return static_cast<int>(entries.size());
}

int CUserDataMng::RepairOrderLog(std::string_view key, std::string_view order_number, std::string_view filled_qty,
                                 std::string_view filled_price, std::string_view unfilled_qty) {
  constexpr std::size_t kDate = 8;
  constexpr std::size_t kNumber = 7;
  if (!db_ || key.size() <= kDate + kNumber) return 0;
  ApplySentOrders();
  const std::string date = std::string(key.substr(0, kDate)) + "%";
  const std::string account = AccountWithoutDashes(key.substr(kDate, key.size() - kDate - kNumber));
  const std::int64_t number = KeyValue(order_number);
  const int filled = winport::ToInt(filled_qty);
  const int unfilled = winport::ToInt(unfilled_qty);
  // A fill reported by the server settles the state; otherwise it stays.
  const char* state_update = "state";
  std::vector<SqlValue> values{filled_qty, filled_price, unfilled_qty};
  const std::string state = winport::cp949(unfilled > 0 ? u8"일부체결" : u8"체결확인");
  if (filled > 0) {
    state_update = "?";
    values.emplace_back(state);
  }
  const std::string securities = CConfigData::Instance().GetSecurities();
  const std::string user = CConfigData::Instance().GetUserId();
  values.insert(values.end(), {securities, user, date, account, number});
  return db_->Execute(std::string("UPDATE order_log SET filled_qty = ?, filled_price = ?, unfilled_qty = ?, state = ") +
                          state_update +
                          " WHERE securities = ? AND user_id = ? AND order_time LIKE ? AND account = ? AND "
                          "CAST(order_no AS INTEGER) = ?",
                      values) &&
                 db_->Changes() > 0
             ? 1
             : 0;
}

int CUserDataMng::DeleteOrderLog(std::string_view from, std::string_view to, std::string_view securities,
                                 std::string_view user_id) {
  ApplySentOrders();
  const std::string low = UpTo14(from);
  const std::string high = UpTo14(to);
  if (!db_ || !db_->Execute("DELETE FROM order_log WHERE securities = ? AND user_id = ? AND order_time >= ? AND "
                            "order_time <= ?",
                            {securities, user_id, low, high})) {
    return 0;
  }
  return db_->Changes();
}

}  // namespace terminal
