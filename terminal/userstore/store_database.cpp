#include "store_database.h"

#include <sqlite3.h>

#include "strategy_columns.h"
#include "winport/file_system.h"

namespace terminal {
namespace {

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Bind(const std::vector<SqlValue>& values) {
    if (!stmt_) return false;
    int index = 1;
    for (const SqlValue& value : values) {
      int rc;
      if (const auto* text = std::get_if<std::string_view>(&value)) {
        rc = sqlite3_bind_text(stmt_, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_int64(stmt_, index, std::get<std::int64_t>(value));
      }
      if (rc != SQLITE_OK) return false;
      ++index;
    }
    return true;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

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
         "CREATE TABLE IF NOT EXISTS config (securities TEXT NOT NULL, user_id TEXT NOT NULL, name TEXT NOT NULL, "
         "value TEXT NOT NULL, PRIMARY KEY (securities, user_id, name));"
         "CREATE TABLE IF NOT EXISTS order_log (id INTEGER PRIMARY KEY AUTOINCREMENT, securities TEXT NOT NULL, "
         "user_id TEXT NOT NULL, order_key TEXT NOT NULL, order_time TEXT NOT NULL, strategy TEXT NOT NULL, "
         "account TEXT NOT NULL, code TEXT NOT NULL, trade_type TEXT NOT NULL, quantity TEXT NOT NULL, "
         "filled_qty TEXT NOT NULL, filled_price TEXT NOT NULL, price TEXT NOT NULL, org_order_no TEXT NOT NULL, "
         "order_no TEXT NOT NULL, message TEXT NOT NULL, state TEXT NOT NULL, price_type TEXT NOT NULL, "
         "result INTEGER NOT NULL, auto_type TEXT NOT NULL, unfilled_qty TEXT NOT NULL);"
         "CREATE INDEX IF NOT EXISTS order_log_time ON order_log (securities, user_id, order_time);";
}

}  // namespace

std::unique_ptr<StoreDatabase> StoreDatabase::Open(const std::filesystem::path& file) {
  // Appending nothing creates the store and its folders owner-only, or
  // closes an older one to others; SQLite gives its journal the same bits.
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
  sqlite3_busy_timeout(db, 2000);
  if (sqlite3_exec(db, Schema().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return nullptr;
  return store;
}

StoreDatabase::~StoreDatabase() { sqlite3_close(db_); }

bool StoreDatabase::Execute(std::string_view sql, const std::vector<SqlValue>& values) {
  Statement statement(db_, sql);
  if (!statement.Bind(values)) return false;
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

bool StoreDatabase::Query(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows) {
  Statement statement(db_, sql);
  if (!statement.Bind(values)) return false;
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    SqlRow row;
    const int columns = sqlite3_column_count(statement.get());
    for (int i = 0; i < columns; ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
      row.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), i)))
                            : std::string());
    }
    rows->push_back(std::move(row));
  }
  return rc == SQLITE_DONE;
}

int StoreDatabase::Changes() const { return sqlite3_changes(db_); }

bool StoreDatabase::Transaction(const std::function<bool()>& work) {
  if (!Execute("BEGIN IMMEDIATE")) return false;
  if (work() && Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

}  // namespace terminal
