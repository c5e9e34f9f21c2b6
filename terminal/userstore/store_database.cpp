#include "store_database.h"

#include <sqlite3.h>

#include "log_checkpointer.h"
#include "strategy_columns.h"
#include "winport/base/debug_output.h"
#include "winport/os/file_system.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

// Resets a statement after its last row, so no read stays open between calls.
class ResetAfterUse {
 public:
  explicit ResetAfterUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~ResetAfterUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  ResetAfterUse(const ResetAfterUse&) = delete;
  ResetAfterUse& operator=(const ResetAfterUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// The first column of the first row of a pragma; "" when there is none.
std::string PragmaValue(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (text) value = text;
  }
  sqlite3_finalize(statement);
  return value;
}

std::string Schema() {
  std::string strategy_columns;
  for (const StrategyColumn& column : kStrategyColumns) {
    strategy_columns += std::string(", ") + column.name + (column.number ? " INTEGER NOT NULL DEFAULT 0" : " TEXT NOT NULL DEFAULT ''");
  }
  return "CREATE TABLE IF NOT EXISTS strategy (securities TEXT NOT NULL, user_id TEXT NOT NULL, "
         "seq INTEGER NOT NULL, squared_day TEXT NOT NULL DEFAULT ''" +
         strategy_columns +
         ", PRIMARY KEY (securities, user_id, Name));"
         "CREATE TABLE IF NOT EXISTS account_group (securities TEXT NOT NULL, user_id TEXT NOT NULL, "
         "seq INTEGER NOT NULL, name TEXT NOT NULL, kind TEXT NOT NULL, multiplier TEXT NOT NULL, "
         "PRIMARY KEY (securities, user_id, name));"
         "CREATE TABLE IF NOT EXISTS group_account (securities TEXT NOT NULL, user_id TEXT NOT NULL, "
         "group_name TEXT NOT NULL, seq INTEGER NOT NULL, account TEXT NOT NULL, name TEXT NOT NULL, "
         "data2 TEXT NOT NULL, type TEXT NOT NULL, data4 TEXT NOT NULL, data5 TEXT NOT NULL, data6 TEXT NOT NULL, "
         "data7 TEXT NOT NULL, mask TEXT NOT NULL, multiplier TEXT NOT NULL);"
         // A group's accounts in their order, read for every signal.
         "CREATE INDEX IF NOT EXISTS group_account_seq ON group_account (securities, user_id, group_name, seq);"
         "CREATE TABLE IF NOT EXISTS config (securities TEXT NOT NULL, user_id TEXT NOT NULL, name TEXT NOT NULL, "
         "value TEXT NOT NULL, PRIMARY KEY (securities, user_id, name));"
         "CREATE TABLE IF NOT EXISTS order_log (id INTEGER PRIMARY KEY AUTOINCREMENT, securities TEXT NOT NULL, "
         "user_id TEXT NOT NULL, order_key TEXT NOT NULL, order_time TEXT NOT NULL, strategy TEXT NOT NULL, "
         "account TEXT NOT NULL, code TEXT NOT NULL, trade_type TEXT NOT NULL, quantity TEXT NOT NULL, "
         "filled_qty TEXT NOT NULL, filled_price TEXT NOT NULL, price TEXT NOT NULL, org_order_no TEXT NOT NULL, "
         "order_no TEXT NOT NULL, message TEXT NOT NULL, state TEXT NOT NULL, price_type TEXT NOT NULL, "
         "result INTEGER NOT NULL, auto_type TEXT NOT NULL, unfilled_qty TEXT NOT NULL);"
         // The entries of a time range, and an order's own entry, which every
         // reply looks up among the entries of its second.  Only the time is
         // in it: entries of one second follow each other by id, so a
         // signal's new entries fall on the index's last page rather than
         // beside older entries with the same key.  It takes the place of
         // older indexes that also held the key.
         "DROP INDEX IF EXISTS order_log_time;"
         "DROP INDEX IF EXISTS order_log_order;"
         "DROP INDEX IF EXISTS order_log_entry;"
         "CREATE INDEX IF NOT EXISTS order_log_second ON order_log (securities, user_id, order_time);";
}

}  // namespace

std::unique_ptr<StoreDatabase> StoreDatabase::Open(const std::filesystem::path& file) {
  // Appending nothing creates the store and its folders owner-only, or
  // closes an older one to others; SQLite gives its log files the same bits.
  // From here SQLite opens, locks and writes its file itself: the database's
  // own I/O is not what winport's file layer stands in for.
  if (!winport::GetFileSystem().AppendToFile(file, "", winport::FileMode::kOwnerOnly).ok()) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<StoreDatabase> store(new StoreDatabase(db));
  // Before the busy time-out: a file another program holds is not waited
  // for here; it stays in its mode for this open, and the next tries again.
  store->UseWriteAheadLog(file);
  sqlite3_busy_timeout(db, 2000);
  if (sqlite3_exec(db, Schema().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return nullptr;
  return store;
}

StoreDatabase::~StoreDatabase() {
  checkpointer_.reset();
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void StoreDatabase::UseWriteAheadLog(const std::filesystem::path& file) {
  std::string mode = PragmaValue(db_, "PRAGMA journal_mode = WAL");
  if (mode != "wal") {
    // A refused switch answers with the mode kept, or, when the file was
    // busy, with nothing: then the mode is asked for on its own.
    const std::string why = mode.empty() ? sqlite3_errmsg(db_) : "the file refused it";
    if (mode.empty()) mode = PragmaValue(db_, "PRAGMA journal_mode");
    winport::OutputDebugString(
        winport::Format("Userstore: %s stays in journal mode \"%s\" (%s); every commit waits for the disk",
                        file.c_str(), mode.c_str(), why.c_str()));
    return;
  }
  // NORMAL: a commit in the log does not wait for the disk; the log is
  // synced when it is copied into the file.
  constexpr const char* kNormal = "1";
  sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  const std::string synchronous = PragmaValue(db_, "PRAGMA synchronous");
  if (synchronous != kNormal) {
    winport::OutputDebugString(winport::Format("Userstore: %s keeps synchronous=%s (%s)", file.c_str(),
                                               synchronous.c_str(), sqlite3_errmsg(db_)));
  }
  // The hook takes the place of SQLite's checkpoint inside the commit.
  checkpointer_ = std::make_unique<LogCheckpointer>(file);
  sqlite3_wal_hook(
      db_,
      [](void* checkpointer, sqlite3*, const char*, int frames) {
        static_cast<LogCheckpointer*>(checkpointer)->Committed(frames);
        return SQLITE_OK;
      },
      checkpointer_.get());
}

sqlite3_stmt* StoreDatabase::Prepare(std::string_view sql, const std::vector<SqlValue>& values) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement);
      return nullptr;
    }
    found = statements_.emplace(std::string(sql), statement).first;
  }
  sqlite3_stmt* statement = found->second;
  int index = 1;
  for (const SqlValue& value : values) {
    int rc;
    if (const auto* text = std::get_if<std::string_view>(&value)) {
      // Not copied: the caller's values outlive the statement's use, which
      // ends (reset, bindings cleared) before Execute or Query returns.
      rc = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else {
      rc = sqlite3_bind_int64(statement, index, std::get<std::int64_t>(value));
    }
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(statement);
      return nullptr;
    }
    ++index;
  }
  return statement;
}

bool StoreDatabase::Execute(std::string_view sql, const std::vector<SqlValue>& values) {
  sqlite3_stmt* statement = Prepare(sql, values);
  if (!statement) return false;
  const ResetAfterUse reset(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

bool StoreDatabase::Query(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows) {
  sqlite3_stmt* statement = Prepare(sql, values);
  if (!statement) return false;
  const ResetAfterUse reset(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    SqlRow row;
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      row.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
                            : std::string());
    }
    rows->push_back(std::move(row));
  }
  return rc == SQLITE_DONE;
}

int StoreDatabase::Changes() const { return sqlite3_changes(db_); }

std::optional<std::int64_t> StoreDatabase::DataVersion() {
  sqlite3_stmt* statement = Prepare("PRAGMA data_version", {});
  if (!statement) return std::nullopt;
  const ResetAfterUse reset(statement);
  if (sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(statement, 0);
}

bool StoreDatabase::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool StoreDatabase::Transaction(const std::function<bool()>& work) {
  if (InTransaction()) {
    // Inside an open transaction: a savepoint, released into it or undone.
    if (!Execute("SAVEPOINT nested")) return false;
    if (work()) return Execute("RELEASE nested");
    Execute("ROLLBACK TO nested");
    Execute("RELEASE nested");
    return false;
  }
  if (!Execute("BEGIN IMMEDIATE")) return false;
  if (work() && Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

}  // namespace terminal
