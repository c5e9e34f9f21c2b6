// A small layer over one SQLite file: statements with bound text and integer
// parameters, rows read as texts, and transactions.  Every value is bound, so
// no text reaches the SQL itself.  Owned by CUserDataMng; UI thread only.
#ifndef TERMINAL_USERSTORE_STORE_DATABASE_H_
#define TERMINAL_USERSTORE_STORE_DATABASE_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace terminal {

using SqlValue = std::variant<std::string_view, std::int64_t>;
using SqlRow = std::vector<std::string>;

class StoreDatabase {
 public:
  // Opens or creates the file and its tables; null on failure.
  static std::unique_ptr<StoreDatabase> Open(const std::filesystem::path& file);
  ~StoreDatabase();

  // Runs one statement; false on any error.
  bool Execute(std::string_view sql, const std::vector<SqlValue>& values = {});
  // Runs a query; every row's columns as texts.
  bool Query(std::string_view sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows);
  // Rows the last Execute changed.
  int Changes() const;
  // Runs `work` inside one transaction; rolls back when it returns false.
  bool Transaction(const std::function<bool()>& work);

 private:
  explicit StoreDatabase(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_STORE_DATABASE_H_
