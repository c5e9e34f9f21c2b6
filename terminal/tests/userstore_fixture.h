// The data store's test fixture: a sandbox with the store opened for one
// firm and user on a manual clock, an order to store, and another program's
// connection to the store file.
#ifndef TERMINAL_TESTS_USERSTORE_FIXTURE_H_
#define TERMINAL_TESTS_USERSTORE_FIXTURE_H_

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "terminal/testing/test_support.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/base/text.h"

namespace terminal::testing {

constexpr const char* kStore = "TSAutoOrder_QZ";
constexpr const char* kFirm = "Velcor";
constexpr const char* kUser = "user1";

class UserstoreTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    Open();
  }
  void TearDown() override {
    CUserDataMng::DestroyInstance();
    SandboxTest::TearDown();
  }
  void Open() {
    CConfigData::Instance().SetSecurities(kFirm);
    CConfigData::Instance().SetUserId(kUser);
    ASSERT_EQ(store().Init(kStore), 1);
  }
  // Closes the store and opens it again, as a new start of the screen does.
  void Restart() {
    CUserDataMng::DestroyInstance();
    Open();
  }
  static CUserDataMng& store() { return CUserDataMng::Instance(); }
  static CStrategyList& strategies() { return CStrategyList::Instance(); }

  static CRequestOrder Order(std::string key, std::string time, std::string account = "1234567831") {
    CRequestOrder order;
    order.m_strOrderKey = std::move(key);
    order.m_strOrderTime = std::move(time);
    order.m_strAccount = std::move(account);
    order.m_strCode = "101W3000";
    order.m_strTradeType = winport::cp949(u8"매수");
    order.m_strQuantity = "2";
    order.m_strPrice = "250.10";
    order.m_strSystem = "tt";
    order.m_strPassword = "S3cr3tPw";
    return order;
  }

  ScopedManualClock clock_;
};

// Another program's connection to the store file, as the terminal's other
// screens or a crash-recovery look at it.
class OtherConnection {
 public:
  explicit OtherConnection(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~OtherConnection() { sqlite3_close(db_); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;

  // The first column of the first row, or "" when there is none.
  std::string Value(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      if (text) value = text;
    }
    sqlite3_finalize(statement);
    return value;
  }
  bool Run(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

 private:
  sqlite3* db_ = nullptr;
};

inline std::filesystem::path StoreFile(const std::filesystem::path& root) {
  return root / "C" / "Terminal" / "user" / (std::string(kStore) + ".db");
}

}  // namespace terminal::testing

#endif  // TERMINAL_TESTS_USERSTORE_FIXTURE_H_
