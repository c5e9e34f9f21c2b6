// A small layer over one SQLite file: statements with bound text and integer
// parameters, rows read as texts, and transactions.  Every value is bound, so
// no text reaches the SQL itself.  Owned by CUserDataMng; UI thread only.
//
// The file is kept in write-ahead-log mode with synchronous=NORMAL: a commit
// appends to the log and does not wait for the disk.  A committed write
// survives the process being killed (the log is in the system's cache and
// the next open replays it); a power cut may lose the last commits but never
// leaves a half-written one.  The log is copied into the file by a
// LogCheckpointer off this thread, never inside a commit.  A file that
// cannot switch (another program holds it in rollback-journal mode) stays as
// it is, and the open says why on the debug output.
//
// Statements are prepared once per text and kept while the file is open.
// Transactions nest: one begun inside another is a savepoint of it, so the
// writes of a whole signal commit once.
#ifndef TERMINAL_USERSTORE_STORE_DATABASE_H_
#define TERMINAL_USERSTORE_STORE_DATABASE_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "log_checkpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace terminal {

using SqlValue = std::variant<std::string_view, std::int64_t>;
using SqlRow = std::vector<std::string>;

class StoreDatabase {
 public:
  // Opens or creates the file and its tables; null on failure.
  static std::unique_ptr<StoreDatabase> Open(const std::filesystem::path& file);
  ~StoreDatabase();
  StoreDatabase(const StoreDatabase&) = delete;
  StoreDatabase& operator=(const StoreDatabase&) = delete;

  // Runs one statement; false on any error.
  bool Execute(std::string_view sql, const std::vector<SqlValue>& values = {});
  // Runs a query; every row's columns as texts.
  bool Query(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows);
  // Rows the last Execute changed.
  int Changes() const;
  // A number that changes when another connection commits to the file; this
  // connection's own commits leave it as it is.  Empty on failure.
  std::optional<std::int64_t> DataVersion();
  // Whether a transaction is open.
  bool InTransaction() const;
  // Runs `work` inside one transaction (a savepoint when one is open
  // already); what it wrote is undone when it returns false.
  bool Transaction(const std::function<bool()>& work);

 private:
  explicit StoreDatabase(sqlite3* db) : db_(db) {}
  // The prepared statement of `sql`, reset and bound to `values`; null on
  // failure.
  sqlite3_stmt* Prepare(std::string_view sql, const std::vector<SqlValue>& values);
  // Sets write-ahead logging and synchronous=NORMAL, and checks both took;
  // then hands checkpoints to a LogCheckpointer.
  void UseWriteAheadLog(const std::filesystem::path& file);

  // Looks statements up by the text given, without copying it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  sqlite3* db_;
  // Before db_ closes: its worker's connection goes first.
  std::unique_ptr<LogCheckpointer> checkpointer_;
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_STORE_DATABASE_H_
