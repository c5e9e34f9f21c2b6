// The data store's persistent side on a real SQLite file, and its in-memory
// managers.
#include "terminal/userstore/user_data_mng.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/sise_data.h"
#include "winport/base/debug_output.h"
#include "winport/os/file_system.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

constexpr const char* kStore = "TSAutoOrder_QZ";
constexpr const char* kFirm = "Velcor";
constexpr const char* kUser = "user1";

// Each test gets its own sandbox and a store opened in it for kFirm and kUser. The store and the
// strategy list are reached through singletons, so a test must close the store with
// DestroyInstance before it touches the files behind it, and a pointer into the list has to be
// fetched again after Restart.
class UserstoreTest : public SandboxTest {
 protected:
  // The sandbox has to exist before the store opens its file in it. A fatal failure in Open during
  // SetUp keeps the test body from running.
  void SetUp() override {
    SandboxTest::SetUp();
    Open();
  }
  // The store is closed first, while the sandbox that holds its files is still there.
  void TearDown() override {
    CUserDataMng::DestroyInstance();
    SandboxTest::TearDown();
  }
  // An ASSERT leaves only the function it stands in. A test that calls Open or Restart from its
  // body goes on after a failure unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
  void Open() {
    // AddOrder is given no firm or user, yet its entries are read back under kFirm and kUser. Both
    // are therefore set before the store opens, and set again on every Restart.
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

  // An order as it looks when sent: it has no order number and no result yet. Tests tell orders
  // apart by key, time and account. The password is a text that occurs nowhere else, so that a
  // search of the files for it means something.
  static CRequestOrder Order(std::string key, std::string time, std::string account = "1234567831") {
    CRequestOrder order;
    order.m_strOrderKey = std::move(key);
    order.m_strOrderTime = std::move(time);
    order.m_strAccount = std::move(account);
    order.m_strCode = "101W3000";
    // Korean text is held and compared as code page 949 bytes, so a plain UTF-8 literal would not
    // equal what the store gives back.
    order.m_strTradeType = winport::cp949(u8"매수");
    order.m_strQuantity = "2";
    order.m_strPrice = "250.10";
    order.m_strSystem = "tt";
    order.m_strPassword = "S3cr3tPw";
    return order;
  }

  ScopedManualClock clock_;
};

TEST_F(UserstoreTest, StrategiesAndTheOrderLogSurviveARestart) {
  CStrategyData strategy("tt");
  strategy.MarketOrderType = winport::cp949(u8"시장가");
  strategy.Symbol = "101W3000";
  // Group and mode are arguments of their own: the record leaves them unset, and the loaded
  // strategy below must show G1 and the mode passed here.
  ASSERT_EQ(store().InsertStrategy(strategy, "G1", winport::cp949(u8"자동"), kFirm, kUser), 1);
  // A result of 1 together with an order number is what the log reports as a confirmed order; the
  // state text itself is not set by the test.
  CRequestOrder order = Order("7", "20260105090000");
  order.SetRequestReqult(1);
  order.m_strOrderNo = "12345";
  ASSERT_EQ(store().AddOrder(order), 1);

  Restart();
  EXPECT_EQ(strategies().GetCount(), 0) << "the list is filled by LoadStrategyList";
  ASSERT_EQ(store().LoadStrategyList(kFirm, kUser), 1);
  ASSERT_EQ(strategies().GetCount(), 1);
  const CStrategyData* loaded = strategies().GetStrategy("tt");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Group, "G1");
  EXPECT_EQ(loaded->Mode, winport::cp949(u8"자동"));
  EXPECT_EQ(loaded->MarketOrderType, winport::cp949(u8"시장가"));
  EXPECT_EQ(loaded->Symbol, "101W3000");

  COrderLogList log;
  // Times are fourteen digits, yyyymmddhhmmss. The upper bound ends in 999999, beyond any time of
  // day, so the whole of the day is covered. The three empty texts switch the filters for fill,
  // account and strategy off.
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log[0].m_strOrderNo, "12345");
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"주문확인"));
}

// Takes an order through both writes that receive the whole record, the order itself and its fill,
// and stores a group with an account as well, then searches the files for the password that
// Order() sets.
TEST_F(UserstoreTest, NoPasswordReachesTheStoreFile) {
  CRequestOrder order = Order("1", "20260105090000");
  ASSERT_EQ(store().AddOrder(order), 1);
  // The fill quantity travels in m_strData6; the value equals the ordered quantity of 2, so this
  // is a complete fill.
  order.m_strData6 = "2";
  order.m_strOrderNo = "5";
  ASSERT_EQ(store().AddRealFilled(order), 1);
  CAccountData accounts;
  accounts.AddAccount("1234567831", winport::cp949(u8"홍길동"), "", winport::cp949(u8"코스피선물"), "", "", "", "",
                      "###-##-######", "1");
  ASSERT_EQ(store().AddGroup("G1", winport::cp949(u8"코스피선물"), "1", kFirm, kUser), 1);
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  CUserDataMng::DestroyInstance();  // every byte on disk
  EXPECT_TRUE(FilesContaining("S3cr3tPw").empty());
}

// An editor's record knows only the fields the editor shows. The test marks the listed strategy
// first, saves a fresh record over it, and checks after a restart that the edited fields changed
// while group, mode, link mode and the squared mark stayed.
TEST_F(UserstoreTest, ModifyStrategyStoresTheEditorsFieldsAndKeepsTheRest) {
  CStrategyData strategy("tt");
  ASSERT_EQ(store().InsertStrategy(strategy, "G1", winport::cp949(u8"반자동"), kFirm, kUser), 1);
  // The refused insert must leave the first one alone: the group is still G1 when the strategy is
  // loaded below.
  EXPECT_EQ(store().InsertStrategy(strategy, "G2", "", kFirm, kUser), 0) << "the name exists";

  // No load is needed here, because InsertStrategy also enters the strategy in the list.
  CStrategyData* listed = strategies().GetStrategy("tt");
  listed->LinkMode = winport::cp949(u8"신규연결");
  listed->SquaredToday = 1;
  // Source and target are the same object here, so an update that cleared the target before
  // copying would lose the fields.
  ASSERT_EQ(strategies().UpdateStrategy("tt", *listed), 1);  // the list's own object

  // Group, mode, link mode and the squared mark are unset in this record. Written to the store as
  // a whole, it would blank them.
  CStrategyData edited("tt");  // a fresh record, as the editor builds it
  edited.Symbol = "105W3000";
  edited.ReOrderOn = 1;
  ASSERT_EQ(store().ModifyStrategy(edited, kFirm, kUser), 1);
  Restart();
  ASSERT_EQ(store().LoadStrategyList(kFirm, kUser), 1);
  // The restart emptied the list, so the earlier pointer is not used again; this one belongs to
  // the list that was just loaded.
  const CStrategyData* loaded = strategies().GetStrategy("tt");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Symbol, "105W3000");
  EXPECT_EQ(loaded->ReOrderOn, 1);
  EXPECT_EQ(loaded->Group, "G1");
  EXPECT_EQ(loaded->Mode, winport::cp949(u8"반자동"));
  EXPECT_EQ(loaded->LinkMode, winport::cp949(u8"신규연결"));
  EXPECT_EQ(loaded->SquaredToday, 1) << "marked today";

  // The change shows in the list at once, without another load. The same holds for the deletion
  // further down, while an unknown name gives 0.
  EXPECT_EQ(store().ModifyStrategyGroup("tt", "G2", winport::cp949(u8"보류"), kFirm, kUser), 1);
  EXPECT_EQ(strategies().GetStrategy("tt")->Group, "G2");
  EXPECT_EQ(store().ModifyStrategy(CStrategyData("nosuch"), kFirm, kUser), 0);
  EXPECT_EQ(store().DeleteStrategy("tt", kFirm, kUser), 1);
  EXPECT_EQ(strategies().FindStrategy("tt"), 0);
}

// Two marks with different lifetimes: LinkStarted is back at 0 after any load, while SquaredToday
// holds for the rest of the day on which it was set.
TEST_F(UserstoreTest, ALoadStartsEveryLinkAfreshAndForgetsAnEarlierDaysSquare) {
  ASSERT_EQ(store().InsertStrategy(CStrategyData("tt"), "", "", kFirm, kUser), 1);
  CStrategyData* listed = strategies().GetStrategy("tt");
  listed->SquaredToday = 1;
  listed->LinkStarted = 1;
  // No ModifyStrategy follows, and the squared mark still has to be there after the restart.
  ASSERT_EQ(strategies().UpdateStrategy("tt", *listed), 1);

  Restart();
  ASSERT_EQ(store().LoadStrategyList(kFirm, kUser), 1);
  EXPECT_EQ(strategies().GetStrategy("tt")->LinkStarted, 0);
  EXPECT_EQ(strategies().GetStrategy("tt")->SquaredToday, 1);

  // One day in milliseconds, 86,400,000. The manual clock moves from 09:00 on 5 January to 09:00
  // on the 6th, so the date no longer matches the one of the mark and the load gives 0.
  clock_->Advance(24 * 3600 * 1000);
  Restart();
  ASSERT_EQ(store().LoadStrategyList(kFirm, kUser), 1);
  EXPECT_EQ(strategies().GetStrategy("tt")->SquaredToday, 0);
}

TEST_F(UserstoreTest, StrategiesBelongToTheirFirmAndUser) {
  ASSERT_EQ(store().InsertStrategy(CStrategyData("mine"), "", "", kFirm, kUser), 1);
  ASSERT_EQ(store().InsertStrategy(CStrategyData("theirs"), "", "", kFirm, "user2"), 1);
  // Loading replaces what the list held instead of adding to it: one strategy is left, that of
  // user2, although the configured user is still user1.
  ASSERT_EQ(store().LoadStrategyList(kFirm, "user2"), 1);
  ASSERT_EQ(strategies().GetCount(), 1);
  EXPECT_EQ(strategies().GetStrategyName(0), "theirs");
  // An index past the end gives an empty name.
  EXPECT_EQ(strategies().GetStrategyName(1), "");
}

// Groups and their accounts keep the order in which they were added. The names and numbers are
// chosen so that sorting would show: G1 comes before G0, and 2222222231 before 1111111131.
TEST_F(UserstoreTest, GroupsKeepTheirAccountsInOrder) {
  ASSERT_EQ(store().AddGroup("G1", winport::cp949(u8"코스피선물"), "2", kFirm, kUser), 1);
  ASSERT_EQ(store().AddGroup("G0", winport::cp949(u8"위탁"), "1", kFirm, kUser), 1);
  // The refused group carries an empty type and multiplier; the "2" read back below shows that
  // they did not replace the stored ones.
  EXPECT_EQ(store().AddGroup("G1", "", "", kFirm, kUser), 0);
  CAccountData accounts;
  // The last field is the multiplier. The second account is given with dashes and comes back as
  // ten plain digits.
  accounts.AddAccount("2222222231", ACCOUNT_DATA{"", "B", "", winport::cp949(u8"코스피선물"), "", "", "", "", "", "6"});
  accounts.AddAccount("111-11-11131", ACCOUNT_DATA{"", "A", "", winport::cp949(u8"코스피선물"), "", "", "", "", "", "2"});
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  // A group must exist before accounts can be saved to it.
  EXPECT_EQ(store().SaveGroupAccount("NOSUCH", accounts, kFirm, kUser), 0);

  CAccountGroup groups;
  ASSERT_EQ(store().GetGroupList(groups, kFirm, kUser), 1);
  ASSERT_EQ(groups.GetGroupCount(), 2);
  EXPECT_EQ(groups.GetGroupName(0), "G1");
  EXPECT_EQ(groups.GetGroupMultiplier(0), "2");
  EXPECT_EQ(groups.GetGroupType(1), winport::cp949(u8"위탁"));

  CAccountData members;
  // Returns the number of accounts, not 1 for success, so a check against 1 holds only for a group
  // with a single account.
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 2);
  EXPECT_EQ(members.GetSeqAccount(0), "2222222231");
  EXPECT_EQ(members.GetSeqAccount(1), "1111111131");
  // Dashes are dropped from the number asked for, wherever they stand, so this finds 1111111131.
  EXPECT_EQ(members.GetAccountMultiplier("11111111-31"), "2");
  EXPECT_EQ(members.GetMaskedAccount("1111111131"), "111-11-11131");

  // Deleting a group takes its accounts with it. A second delete finds nothing and gives 0.
  ASSERT_EQ(store().DeleteGroup("G1", kFirm, kUser), 1);
  EXPECT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 0);
  EXPECT_EQ(store().DeleteGroup("G1", kFirm, kUser), 0);
}

TEST_F(UserstoreTest, SettingsHaveDefaultsAndAreSavedPerUser) {
  // The reference is used across the restart below: only the store is destroyed there, and
  // CConfigData has to outlive it.
  CConfigData& config = CConfigData::Instance();
  // Nothing has been saved for this user yet. The load still succeeds and puts the defaults in
  // place: 0 for the automatic delete and 3 for the term.
  ASSERT_EQ(store().LoadOrderConfigData(), 1);
  EXPECT_EQ(config.GetAutoDelete(), 0);
  EXPECT_EQ(config.GetPreserveTerm(), 3);
  config.SetBatchSquare(1);
  config.SetBatchSquarePriceType(4);
  config.SetAlarmAutoFile("C:\\wave\\auto.wav");
  config.SetPreserveTerm(6);
  ASSERT_EQ(store().SaveOrderConfigData(), 1);

  Restart();
  ASSERT_EQ(store().LoadOrderConfigData(), 1);
  EXPECT_EQ(config.GetBatchSquare(), 1);
  EXPECT_EQ(config.GetBatchSquarePriceType(), 4);
  EXPECT_EQ(config.GetAlarmAutoFile(), "C:\\wave\\auto.wav");
  EXPECT_EQ(config.GetPreserveTerm(), 6);

  // user2 has saved nothing, so the load has to put the default back over the 1 that user1's
  // settings left in the shared object.
  config.SetUserId("user2");
  ASSERT_EQ(store().LoadOrderConfigData(), 1);
  EXPECT_EQ(config.GetBatchSquare(), 0);
}

// One entry is followed through the reply, a partial fill and a repair. Each step must find the
// entry written before it, so the log holds a single entry to the end.
TEST_F(UserstoreTest, OrderLogFollowsAnOrderFromReplyToFill) {
  CRequestOrder order = Order("3", "20260105090100");
  order.SetRequestReqult(1);
  order.m_strOrderNo = "0000042";
  ASSERT_EQ(store().AddOrder(order), 1);
  ASSERT_EQ(store().AddOrder(order), 1);  // the same order again: updated, not doubled
  // The fill reports the number without its leading zeros; 42 and 0000042 have to be taken for the
  // same order.
  order.m_strOrderNo = "42";
  // These fields carry the fill: m_strData5 becomes the state of the entry and m_strData6 its
  // filled quantity.
  order.m_strData5 = winport::cp949(u8"일부체결");
  order.m_strData6 = "1";
  order.m_strData7 = "250.05";
  ASSERT_EQ(store().AddRealFilled(order), 1);

  COrderLogList log;
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"일부체결"));
  EXPECT_EQ(log[0].m_strFilledQty, "1");

  // The first argument is date, account and order number joined: 20260105, 1234567831 and 0000042.
  // With 2 of 2 filled, the state moves from partly filled to filled.
  ASSERT_EQ(store().RepairOrderLog("202601051234567831" "0000042", "42", "2", "250.10", "0"), 1);
  // The same list is passed again and is filled afresh: entry 0 is the repaired one, not the one
  // read before.
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log[0].m_strFilledQty, "2");
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"체결확인"));
  // No entry has number 43, so nothing is repaired and the answer is 0.
  EXPECT_EQ(store().RepairOrderLog("202601051234567831" "0000043", "43", "1", "1", "0"), 0);
}

TEST_F(UserstoreTest, OrderLogFilters) {
  // Both orders ask for 2. This one has 2 filled and counts as filled; the next has no fill and
  // differs in time, account and system as well, so that each filter can pick out exactly one of
  // them.
  CRequestOrder filled = Order("1", "20260105090000", "1111111131");
  filled.m_strData6 = "2";
  CRequestOrder open = Order("2", "20260105100000", "2222222231");
  open.m_strSystem = winport::cp949(u8"수동주문");
  // One second before the day begins, so no case may return key 3.
  CRequestOrder yesterday = Order("3", "20260104235959");
  for (const CRequestOrder* o : {&filled, &open, &yesterday}) ASSERT_EQ(store().AddOrder(*o), 1);

  // The screen's word for "all" must act like an empty filter.
  const std::string all = winport::cp949(u8"전체");
  struct Case {
    const char* name;
    std::string fill, account, strategy;
    std::vector<std::string> keys;
  };
  // Each row sets fill, account and strategy and lists the keys expected, in log order. The
  // account is given with dashes although the order stores plain digits, and manual orders are
  // selected through the strategy filter by the name of their system.
  const Case cases[] = {
      {"everything today", all, all, all, {"1", "2"}},
      {"filled", winport::cp949(u8"체결확인"), "", "", {"1"}},
      {"unfilled", winport::cp949(u8"미체결"), "", "", {"2"}},
      {"one account", "", "222-22-22231", "", {"2"}},
      {"manual orders", "", "", winport::cp949(u8"수동주문"), {"2"}},
      {"one strategy", "", "", "tt", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COrderLogList log;
    store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, c.fill, c.account, c.strategy);
    std::vector<std::string> keys;
    for (const COrderLogData& entry : log) keys.push_back(entry.m_strKey);
    EXPECT_EQ(keys, c.keys);
  }
}

// Four orders lie around one day: a second before it, its first second, its last second, and the
// first second of the next day. The delete must take the middle two and report 2, which leaves 2.
TEST_F(UserstoreTest, DeletingTheOrderLogIncludesBothBounds) {
  for (const char* time : {"20260104235959", "20260105000000", "20260105235959", "20260106000000"}) {
    // The key is the same each time. Since the times differ, AddOrder makes four entries instead
    // of updating one.
    ASSERT_EQ(store().AddOrder(Order("1", time)), 1);
  }
  EXPECT_EQ(store().DeleteOrderLog("20260105000000", "20260105999999", kFirm, kUser), 2);
  COrderLogList log;
  // These bounds enclose every fourteen-digit time, so the count covers the whole log of this
  // user.
  EXPECT_EQ(store().GetOrderLog(log, "00000000000000", "99999999999999", kFirm, kUser, "", "", ""), 2);
}

TEST_F(UserstoreTest, TheStoreFileIsOwnerOnly) {
  const auto file = root() / "C" / "Terminal" / "user" / (std::string(kStore) + ".db");
  // Keeps only the permission bits. A file that cannot be examined gives 0, which does not equal
  // 0600.
  const auto mode = [&] {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  };
  ASSERT_EQ(store().AddOrder(Order("1", "20260105090000")), 1);
  EXPECT_EQ(mode(), 0600u);
  CUserDataMng::DestroyInstance();
  // Opened to group and others while the store is closed, so that only the next Open can take the
  // rights away again.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  Open();
  EXPECT_EQ(mode(), 0600u) << "a store others could read is closed to them when it is opened";
  COrderLogList log;
  // The entry is still there: the file was closed to others in place, not created anew.
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log.size(), 1u);
}

// Another program's connection to the store file, as the terminal's other
// screens or a crash-recovery look at it.
class OtherConnection {
 public:
  // Opens the database on its own handle, so it sees only what the store has committed. The object
  // owns that handle and closes it in its destructor, which is why it cannot be copied: two copies
  // would close the same handle.
  explicit OtherConnection(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~OtherConnection() { sqlite3_close(db_); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;

  // The first column of the first row, or "" when there is none.
  std::string Value(const char* sql) {
    // Stays null when the statement cannot be prepared; sqlite3_finalize accepts null, so one call
    // below serves both outcomes.
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      // SQLite owns this text and releases it with the statement, so it is copied before
      // sqlite3_finalize. An SQL NULL gives a null pointer and leaves the value empty. A failed
      // query also gives "", so a test for an empty table compares with "0".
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

std::filesystem::path StoreFile(const std::filesystem::path& root) {
  return root / "C" / "Terminal" / "user" / (std::string(kStore) + ".db");
}

// Write-ahead mode is a property of the database file, so a second connection can ask for it. That
// connection also sees a committed entry straight away, although the entry may still be only in
// the log.
TEST_F(UserstoreTest, TheStoreLogsAheadSoACommitDoesNotWaitForTheDisk) {
  OtherConnection other(StoreFile(root()));
  EXPECT_EQ(other.Value("PRAGMA journal_mode"), "wal") << "kept in the file for every later open";
  ASSERT_EQ(store().AddOrder(Order("1", "20260105090000")), 1);
  EXPECT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), "1");
}

TEST_F(UserstoreTest, TheLogIsCopiedIntoTheFileWhileTheStoreIsOpen) {
  // Commits of one entry each, until the log holds more frames (a 24-byte
  // header and a 4096-byte page each, after its 32-byte header) than the
  // thousand after which a checkpoint is due; then a pause.
  const std::filesystem::path file = StoreFile(root());
  // SQLite keeps the write-ahead log next to the database under the same name with "-wal" added.
  const std::filesystem::path log = file.string() + "-wal";
  const auto file_size = [&] { return std::filesystem::file_size(file); };
  // The size before any order is stored. Later growth of the file shows that pages were copied out
  // of the log.
  const std::uintmax_t empty_size = file_size();
  // 1100 frames of 4120 bytes and the header make 4,532,032 bytes, a margin of a hundred frames
  // over the thousand.
  constexpr std::uintmax_t kDueSize = 32 + 1100 * (24 + 4096);
  int entries = 0;
  while (std::filesystem::file_size(log) < kDueSize) {
    ++entries;
    // Ends the test if the log stops growing, for example because it is being emptied too early;
    // otherwise the loop would not end.
    ASSERT_LT(entries, 20000) << "the log does not grow";
    // A new key each time makes a new entry, so the final row count can be compared with the
    // number of passes.
    ASSERT_EQ(store().AddOrder(Order(std::to_string(entries), "20260105090000")), 1);
  }
  // The checkpoint waits for a pause in the commits (a tenth of a second).
  clock_->Advance(100);
  // Off the store's thread: waited for by the real time, not the test clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Running out of time ends the loop without a failure; the size check after it reports that.
  while (file_size() == empty_size && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(file_size(), empty_size) << "the entries reached the file itself, not only its log";
  OtherConnection other(file);
  EXPECT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), std::to_string(entries));
}

TEST_F(UserstoreTest, AStoreThatCannotLogAheadSaysWhyAndGoesOn) {
  // SQLite changes a file out of write-ahead mode only when no other connection has it open, so
  // the store has to be closed first.
  CUserDataMng::DestroyInstance();
  OtherConnection other(StoreFile(root()));
  ASSERT_TRUE(other.Run("PRAGMA journal_mode = DELETE"));
  // A reader in the middle of a read keeps the file from changing its mode.
  ASSERT_TRUE(other.Run("BEGIN"));
  // BEGIN alone takes no lock in SQLite. This first read does, and the transaction holds it until
  // COMMIT, so the store cannot switch the mode while it opens.
  ASSERT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), "0");
  // Set up before Open, so that it catches the line written while the store opens.
  winport::DebugOutputCapture debug;
  Open();
  const std::vector<std::string> lines = debug.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("stays in journal mode \"delete\""), std::string::npos) << lines[0];
  // In journal mode DELETE a reader's lock also blocks a writer's commit, so the read has to end
  // before the store can add an order.
  ASSERT_TRUE(other.Run("COMMIT"));

  ASSERT_EQ(store().AddOrder(Order("1", "20260105090000")), 1);
  EXPECT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), "1");
}

// The accounts of a group may be kept between reads, but a change from either side has to show in
// the next one: a row added through another connection, then a save and a delete through the
// store.
TEST_F(UserstoreTest, AGroupsAccountsAreReadAgainOnceAnyoneChangesThem) {
  ASSERT_EQ(store().AddGroup("G1", "", "1", kFirm, kUser), 1);
  CAccountData accounts;
  accounts.AddAccount("1111111131", ACCOUNT_DATA{"", "A", "", "", "", "", "", "", "", "1"});
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  CAccountData members;
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 1);
  // Nothing has changed since the call before, so a kept answer has to equal a fresh one.
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 1);

  // Another program adds an account to the group.
  OtherConnection other(StoreFile(root()));
  // Written past the store, which gets no notice of it. Firm and user must be spelled as in kFirm
  // and kUser, and sequence 2 puts the account after the saved one.
  ASSERT_TRUE(other.Run("INSERT INTO group_account (securities, user_id, group_name, seq, account, name, data2, type, "
                        "data4, data5, data6, data7, mask, multiplier) VALUES ('Velcor', 'user1', 'G1', 2, "
                        "'2222222231', 'B', '', '', '', '', '', '', '', '3')"));
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 2);
  EXPECT_EQ(members.GetAccountMultiplier("2222222231"), "3");

  // This store changes it; another group is read as its own.
  accounts.AddAccount("3333333331", ACCOUNT_DATA{"", "C", "", "", "", "", "", "", "", "1"});
  // Saving replaces the group's accounts with the list passed. That list does not hold the other
  // program's 2222222231, so the count is 2, not 3.
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 2);
  EXPECT_EQ(members.GetSeqAccount(1), "3333333331");
  // G2 does not exist; what is known of G1 must not be given for it.
  EXPECT_EQ(store().GetGroupAccountList(members, "G2", kFirm, kUser), 0);
  ASSERT_EQ(store().DeleteGroup("G1", kFirm, kUser), 1);
  EXPECT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 0);
}

// Each caller gets a list of its own. The first one has an account added and another replaced, and
// a second read still shows what is stored.
TEST_F(UserstoreTest, AChangeToAGroupsListHandedOutLeavesTheNextOneAsStored) {
  ASSERT_EQ(store().AddGroup("G1", "", "1", kFirm, kUser), 1);
  CAccountData accounts;
  accounts.AddAccount("1111111131", ACCOUNT_DATA{"", "A", "", "", "", "", "", "", "", "1"});
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  CAccountData first;
  ASSERT_EQ(store().GetGroupAccountList(first, "G1", kFirm, kUser), 1);
  first.AddAccount("2222222231", ACCOUNT_DATA{"", "B", "", "", "", "", "", "", "", "5"});
  first.AddAccount("1111111131", ACCOUNT_DATA{"", "A2", "", "", "", "", "", "", "", "7"});
  CAccountData second;
  ASSERT_EQ(store().GetGroupAccountList(second, "G1", kFirm, kUser), 1);
  EXPECT_EQ(second.GetAccountName("1111111131"), "A");
  EXPECT_EQ(second.GetAccountMultiplier("1111111131"), "1");
  EXPECT_EQ(second.GetAccountName("2222222231"), "");
  EXPECT_EQ(first.GetAccountCount(), 2);
  EXPECT_EQ(first.GetAccountMultiplier("1111111131"), "7");
}

TEST_F(UserstoreTest, ABatchCommitsItsChangesTogether) {
  OtherConnection other(StoreFile(root()));
  // Counts through the other connection, so changes the store has not committed do not appear.
  const auto rows = [&] { return other.Value("SELECT COUNT(*) FROM order_log"); };
  std::string seen_inside;
  ASSERT_EQ(store().Batch([&] {
    EXPECT_EQ(store().AddSentOrder(Order("1", "20260105090000")), 1);
    EXPECT_EQ(store().AddSentOrder(Order("2", "20260105090000")), 1);
    seen_inside = rows();
  }), 1);
  EXPECT_EQ(seen_inside, "0") << "nothing reaches the file before the batch ends";
  EXPECT_EQ(rows(), "2");

  // A batch that changes nothing, and one made while the store is closed.
  EXPECT_EQ(store().Batch([] {}), 1);
  CUserDataMng::DestroyInstance();
  bool ran = false;
  // A closed store refuses the batch before calling the function; running it would carry out steps
  // whose changes have nowhere to go.
  EXPECT_EQ(store().Batch([&] { ran = true; }), 0);
  EXPECT_FALSE(ran);
}

// AddSentOrder makes a new entry even when key and time are already in the log, while AddOrder
// settles the newest entry with that key and time. Both parts matter: a reused key must neither
// overwrite a settled order nor settle the older one.
TEST_F(UserstoreTest, AnOrderSentWithAKeyUsedBeforeInTheSameSecondGetsItsOwnEntry) {
  // The first order is sent and settled by its reply; the order list then
  // starts its keys again and the next order gets the same key.
  CRequestOrder first = Order("1", "20260105090000");
  ASSERT_EQ(store().AddSentOrder(first), 1);
  first.SetRequestReqult(1);
  first.m_strOrderNo = "77";
  ASSERT_EQ(store().AddOrder(first), 1);
  CRequestOrder second = Order("1", "20260105090000");
  second.m_strQuantity = "5";
  ASSERT_EQ(store().AddSentOrder(second), 1);

  COrderLogList log;
  ASSERT_EQ(store().GetOrderLog(log, "00000000000000", "99999999999999", kFirm, kUser, "", "", ""), 2);
  EXPECT_EQ(log[0].m_strOrderNo, "77");
  EXPECT_EQ(log[0].m_strQuantity, "2");
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"주문확인")) << "the settled order is not overwritten";
  EXPECT_EQ(log[1].m_strQuantity, "5");
  EXPECT_EQ(log[1].m_strState, winport::cp949(u8"주문전송"));

  // The second order's reply settles its own entry, the newest of the key.
  second.SetRequestReqult(1);
  second.m_strOrderNo = "78";
  ASSERT_EQ(store().AddOrder(second), 1);
  ASSERT_EQ(store().GetOrderLog(log, "00000000000000", "99999999999999", kFirm, kUser, "", "", ""), 2);
  EXPECT_EQ(log[0].m_strOrderNo, "77");
  EXPECT_EQ(log[1].m_strOrderNo, "78");
  EXPECT_EQ(log[1].m_strState, winport::cp949(u8"주문확인"));
}

TEST_F(UserstoreTest, AFailedChangeInABatchIsUndoneAloneAndTheRestCommits) {
  // A reply that settles one order and one whose order time was lost.
  CRequestOrder settled = Order("1", "20260105090000");
  ASSERT_EQ(store().AddSentOrder(settled), 1);
  // The trigger makes SQLite refuse an entry without an order time, which gives the batch one
  // change that fails. The connection is a temporary and is closed at the end of the statement.
  ASSERT_TRUE(OtherConnection(StoreFile(root()))
                  .Run("CREATE TRIGGER no_blank_time BEFORE INSERT ON order_log WHEN NEW.order_time = '' "
                       "BEGIN SELECT RAISE(ABORT, 'no time'); END"));
  // Starts at a value that AddOrder does not return here, so a batch that skipped the call would
  // not pass for a refused change.
  int blank_result = -1;
  ASSERT_EQ(store().Batch([&] {
    settled.SetRequestReqult(1);
    settled.m_strOrderNo = "77";
    EXPECT_EQ(store().AddOrder(settled), 1);
    // The failure must undo this change only. The reply before it stays, and the batch still
    // commits and returns 1.
    blank_result = store().AddOrder(Order("2", ""));
  }), 1);
  EXPECT_EQ(blank_result, 0);

  COrderLogList log;
  ASSERT_EQ(store().GetOrderLog(log, "00000000000000", "99999999999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log[0].m_strOrderNo, "77");
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"주문확인")) << "the sent entry is settled, not doubled";
}

// The orders of a signal, recorded before their order TR goes: journaled
// at once, in the order log from the next call on.
class SentOrdersTest : public UserstoreTest {
 protected:
  // The journal lies next to the store file, its name with "-sent" added: entries wait here until
  // they are copied into the order log.
  std::filesystem::path journal() const { return StoreFile(root()).string() + "-sent"; }
  // ReadHostFile is given the path relative to the sandbox root, so the root is taken off again.
  std::string JournalBytes() const { return ReadHostFile(journal().lexically_relative(root())); }
  std::filesystem::path kept_aside() const { return journal().string() + ".corrupt"; }
  std::string KeptAsideBytes() const { return ReadHostFile(kept_aside().lexically_relative(root())); }
  // Stands in for a journal left by an earlier process. The store must be closed meanwhile, and
  // the next Open then finds these bytes.
  void PutJournal(const std::string& bytes) const {
    ASSERT_TRUE(winport::GetFileSystem()
                    .WriteFileAtomically(journal(), bytes, winport::FileMode::kOwnerOnly)
                    .ok());
  }
  // Counts past the store, so it leaves the journal as it is. Log() goes through the store, which
  // copies the journal in first. Tests that look at the state in between must therefore call
  // Rows() before Log().
  std::string Rows() { return OtherConnection(StoreFile(root())).Value("SELECT COUNT(*) FROM order_log"); }
  COrderLogList Log() {
    COrderLogList log;
    store().GetOrderLog(log, "00000000000000", "99999999999999", kFirm, kUser, "", "", "");
    return log;
  }
  // Records a signal of `count` orders, keys from `first_key`.
  void SendSignal(int count, int first_key = 1) {
    std::vector<CRequestOrder> orders;
    for (int i = 0; i < count; ++i) {
      // The account follows the position in the signal, not the key: SendSignal(1, 4) records key
      // 4 with account 1111111131. A reply built by a test has to use that account.
      orders.push_back(Order(std::to_string(first_key + i), "20260105090000", std::to_string(1111111131 + i)));
    }
    // The pointers are taken in a second pass, because push_back may move the orders while the
    // first vector is still growing.
    std::vector<const CRequestOrder*> sent;
    for (const CRequestOrder& order : orders) sent.push_back(&order);
    ASSERT_EQ(store().AddSentOrders(sent), 1);
  }
};

TEST_F(SentOrdersTest, ASignalIsJournaledAtOnceAndInTheLogFromTheNextCall) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(3));
  EXPECT_FALSE(JournalBytes().empty());
  EXPECT_EQ(Rows(), "0") << "the order log is written after the order TR has gone";

  const COrderLogList log = Log();
  ASSERT_EQ(log.size(), 3u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].m_strKey, std::to_string(1 + i));
    EXPECT_EQ(log[i].m_strAccount, std::to_string(1111111131 + i));
    EXPECT_EQ(log[i].m_strState, winport::cp949(u8"주문전송"));
  }
  EXPECT_EQ(Rows(), "3");
  EXPECT_TRUE(JournalBytes().empty()) << "what the log holds leaves the journal";

  // A reply settles its sent entry, which the journal brought in first.
  ASSERT_NO_FATAL_FAILURE(SendSignal(1, 4));
  // Key, time and account repeat those of the sent order, so the reply settles that entry and the
  // count becomes 4, not 5.
  CRequestOrder reply = Order("4", "20260105090000", "1111111131");
  reply.SetRequestReqult(1);
  reply.m_strOrderNo = "77";
  ASSERT_EQ(store().AddOrder(reply), 1);
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Log()[3].m_strOrderNo, "77");
  EXPECT_EQ(Log()[3].m_strState, winport::cp949(u8"주문확인"));
}

// Two rules about order: entries already journaled are committed before the batch begins, so a
// reply inside it finds its order; a signal recorded inside the batch belongs to the batch's own
// commit.
TEST_F(SentOrdersTest, ABatchTakesTheJournalInFirstAndKeepsItsOwnEntriesInItsCommit) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  std::string seen_inside;
  ASSERT_EQ(store().Batch([&] {
    CRequestOrder reply = Order("1", "20260105090000", "1111111131");
    reply.SetRequestReqult(1);
    reply.m_strOrderNo = "77";
    EXPECT_EQ(store().AddOrder(reply), 1);
    ASSERT_NO_FATAL_FAILURE(SendSignal(1, 3));
    // Seen from outside, the two journaled entries are there and the third is not. It appears with
    // the commit, which makes 3.
    seen_inside = Rows();
  }), 1);
  EXPECT_EQ(seen_inside, "2") << "the journal's entries were committed before the batch began";
  EXPECT_EQ(Rows(), "3");
  EXPECT_TRUE(JournalBytes().empty());
  const COrderLogList log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].m_strOrderNo, "77") << "the reply settled the journaled entry, not a new one";
  EXPECT_EQ(log[2].m_strKey, "3");
}

TEST_F(SentOrdersTest, TheLoopCopiesTheJournalInAMomentLater) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  // The copy is due a little later on the test clock. Pumping without moving the clock must leave
  // the journal alone; 10 ms later the next pump copies it.
  winport::PumpPending();
  EXPECT_EQ(Rows(), "0");
  clock_->Advance(10);
  winport::PumpPending();
  EXPECT_EQ(Rows(), "2");
  EXPECT_TRUE(JournalBytes().empty());
}

TEST_F(SentOrdersTest, AJournalLeftByAKilledProcessIsCopiedInOnceOnTheNextOpen) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  ASSERT_NO_FATAL_FAILURE(SendSignal(1, 3));
  // Taken before the store closes, since closing empties the journal. It holds two records, one
  // for each signal: the first with 2 entries, the second with 1.
  const std::string left = JournalBytes();
  ASSERT_FALSE(left.empty());
  CUserDataMng::DestroyInstance();  // copies the entries in and empties the journal
  ASSERT_EQ(Rows(), "3");

  struct Case {
    const char* name;
    bool entries_in_log;  // killed after the copy's commit, before the journal was emptied
    std::size_t cut;      // bytes cut off the journal's end (a kill in the middle of an append)
    std::size_t expected;
  };
  // The second case builds on the first, whose three entries are still in the log: copying the
  // same journal again must give 3, not 6. In the last case five missing bytes spoil the second
  // record, and the two entries of the first remain.
  const Case cases[] = {
      {"killed before the copy", false, 0, 3},
      {"killed between the copy and emptying the journal", true, 0, 3},
      {"killed in the middle of the second append", false, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closed before the log and the journal are changed from outside; the store of the pass before
    // is still open here.
    CUserDataMng::DestroyInstance();
    if (!c.entries_in_log) {
      ASSERT_TRUE(OtherConnection(StoreFile(root())).Run("DELETE FROM order_log"));
    }
    ASSERT_NO_FATAL_FAILURE(PutJournal(left.substr(0, left.size() - c.cut)));
    Open();
    EXPECT_EQ(Log().size(), c.expected);
    EXPECT_TRUE(JournalBytes().empty());
  }
}

TEST_F(SentOrdersTest, AJournalLeftDamagedGivesUpOnlyItsDamagedBytesAndKeepsThemAside) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  ASSERT_NO_FATAL_FAILURE(SendSignal(1, 3));
  const std::string left = JournalBytes();
  // A record is an 8-byte header and its payload, whose length starts the header with the low byte
  // first. Bytes 0x2C and 0x01 would mean 300, a record of 308 bytes. The casts keep bytes above
  // 0x7F from turning negative.
  const std::size_t first_size = 8 + (static_cast<unsigned char>(left[0]) | static_cast<unsigned char>(left[1]) << 8);
  ASSERT_LT(first_size, left.size());
  std::string flipped = left;
  // Offset 20 lies behind the 8-byte header, so the length stays right and the second record can
  // still be found.
  flipped[20] ^= 0x10;  // inside the first record's payload
  // The length says 4, and the four payload bytes are the entry count. A reader has to compare
  // that count with the bytes it has before it makes room for the entries.
  const std::string endless = {4, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};

  struct Case {
    const char* name;
    std::string journal;
    std::size_t entries;  // in the log after the open
    std::string kept;
  };
  // The flipped bit costs the first record's two entries and leaves the one of the second. Only
  // the damaged record is kept aside, not the whole journal. In the other case nothing can be read
  // and all twelve bytes are kept.
  const Case cases[] = {
      {"a flipped byte in the first record", flipped, 1, flipped.substr(0, first_size)},
      {"twelve bytes counting 2^32 - 1 entries", endless, 0, endless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUserDataMng::DestroyInstance();
    ASSERT_TRUE(OtherConnection(StoreFile(root())).Run("DELETE FROM order_log"));
    // Clears what the case before left, so that the comparison below sees this case's bytes alone.
    std::filesystem::remove(kept_aside());
    ASSERT_NO_FATAL_FAILURE(PutJournal(c.journal));
    winport::DebugOutputCapture debug;
    ASSERT_NO_FATAL_FAILURE(Open());  // the screen opens
    EXPECT_EQ(Log().size(), c.entries);
    EXPECT_EQ(KeptAsideBytes(), c.kept);
    EXPECT_TRUE(JournalBytes().empty());
    const std::vector<std::string> lines = debug.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::to_string(c.kept.size()) + " bytes that are no whole record are kept in " +
                            kept_aside().string()),
              std::string::npos)
        << lines[0];
  }
}

TEST_F(SentOrdersTest, AJournalIsNotEmptiedWhileItsDamagedBytesCannotBeKeptAside) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(1));
  ASSERT_NO_FATAL_FAILURE(SendSignal(1, 2));
  // The seven bytes in front are no record, so the reader has to get past them to find the two
  // whole ones.
  const std::string journal_bytes = "damaged" + JournalBytes();
  CUserDataMng::DestroyInstance();
  ASSERT_TRUE(OtherConnection(StoreFile(root())).Run("DELETE FROM order_log"));
  ASSERT_NO_FATAL_FAILURE(PutJournal(journal_bytes));

  const auto files = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(files);
  // Set before Open, because the damaged bytes are put aside while the store opens.
  files->MakeUnwritable(kept_aside());
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Log().size(), 2u) << "whole records reach the log";
  EXPECT_EQ(JournalBytes(), journal_bytes) << "the journal stays for the next open";

  files->Clear();
  // The same journal is read a second time, now with its entries already in the log. They must be
  // recognised, so the count stays 2, and this time the seven bytes can be kept aside and the
  // journal emptied.
  ASSERT_NO_FATAL_FAILURE(Restart());
  EXPECT_EQ(Log().size(), 2u) << "nothing is taken twice";
  EXPECT_EQ(KeptAsideBytes(), "damaged");
  EXPECT_TRUE(JournalBytes().empty());
}

TEST_F(SentOrdersTest, WhileAnotherProgramHoldsTheJournalEntriesGoInDirectly) {
  CUserDataMng::DestroyInstance();
  // Locked while the store is closed and held to the end of the test, so the store opens without
  // getting the journal.
  auto held = winport::GetFileSystem().LockFile(journal(), true, winport::LockWait::kWait);
  ASSERT_TRUE(held.ok());
  Open();
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  // No call to the store comes between, so the entries must have been committed by AddSentOrders
  // itself.
  EXPECT_EQ(Rows(), "2");
  EXPECT_TRUE(JournalBytes().empty());
}

TEST_F(SentOrdersTest, AJournalThatCannotBeWrittenLosesNoEntry) {
  const auto files = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(files);
  Restart();  // the journal is opened through the faulty file system
  // Returns the result instead of asserting it, since one of the sends below is expected to fail.
  const auto send = [](int key) {
    const CRequestOrder order = Order(std::to_string(key), "20260105090000");
    return store().AddSentOrders({&order});
  };

  // The disk is full: the entry goes into the log at once.
  files->FillDiskAfter(journal(), 10);
  ASSERT_EQ(send(1), 1);
  EXPECT_EQ(Rows(), "1");
  EXPECT_TRUE(JournalBytes().empty());

  // Neither the journal nor the log takes the next one: it waits in memory,
  // and the store writes later signals to the log directly, after it.
  files->Clear();
  files->FillDiskAfter(journal(), 10);
  OtherConnection other(StoreFile(root()));
  // Refuses every insert, so that the log fails together with the journal.
  ASSERT_TRUE(other.Run("CREATE TRIGGER refuse BEFORE INSERT ON order_log BEGIN SELECT RAISE(ABORT, 'full'); END"));
  // 0 says that the entry is not on disk yet, not that it is lost: the next successful send writes
  // it as well.
  EXPECT_EQ(send(2), 0);
  EXPECT_EQ(JournalBytes().size(), 10u) << "a cut record";
  files->Clear();
  ASSERT_TRUE(other.Run("DROP TRIGGER refuse"));
  ASSERT_EQ(send(3), 1);
  // Three rows: order 1, the waiting order 2 and order 3. The keys read after the restart show
  // that 2 was written before 3.
  EXPECT_EQ(Rows(), "3");

  Restart();  // what the journal kept of the cut record is not taken for an entry
  const COrderLogList log = Log();
  ASSERT_EQ(log.size(), 3u);
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].m_strKey, std::to_string(i + 1));
}

TEST_F(SentOrdersTest, NoPasswordReachesTheJournal) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  // Without this check an empty journal would pass the search below without proving anything.
  ASSERT_FALSE(JournalBytes().empty());
  EXPECT_EQ(JournalBytes().find("S3cr3tPw"), std::string::npos);
}

TEST_F(UserstoreTest, CallsBeforeInitFailQuietly) {
  // The next store() gives an instance on which Init has not been called.
  CUserDataMng::DestroyInstance();
  COrderLogList log;
  EXPECT_EQ(store().AddOrder(Order("1", "20260105090000")), 0);
  EXPECT_EQ(store().LoadStrategyList(kFirm, kUser), 0);
  EXPECT_EQ(store().GetOrderLog(log, "0", "9", kFirm, kUser, "", "", ""), 0);
  // The name becomes part of a file path. One that leads out of the user folder is refused, and so
  // is an empty one.
  EXPECT_EQ(store().Init("../escape"), 0);
  EXPECT_EQ(store().Init(""), 0);
}

TEST(RequestOrderTest, RecordsBehaveAsTheScreenRelies) {
  CRequestOrder order;
  EXPECT_EQ(order.m_strAutoType, winport::cp949(u8"수동"));
  order.SetRequestMsg("  accepted \r\n");
  EXPECT_EQ(order.GetRequestMsg(), "accepted");
  order.SetRequestReqult(1);
  order.Add("block");

  CRequestOrder other;
  other.m_strCode = "101W3000";
  // Assignment copies the order fields only. The result and the data blocks belong to the CRequest
  // part and stay as they were, so the 1 and the single block come from the target, not from the
  // other order.
  order = other;
  EXPECT_EQ(order.m_strCode, "101W3000");
  EXPECT_EQ(order.GetRequestReqult(), 1) << "the CRequest part of the target stays";
  EXPECT_EQ(order.GetDataList()->size(), 1u);
  order.RemoveAllData();
  EXPECT_TRUE(order.GetDataList()->empty());

  // Installed before SetDefaultData, which stamps the signal time with the current time.
  const ScopedManualClock clock;
  // The code also serves as symbol and description, the system becomes that of manual orders, and
  // the filled quantity starts at "0".
  order.SetDefaultData("101W3000", "F", "ignored", "Velcor", "user1");
  EXPECT_EQ(order.m_strSymbol, "101W3000");
  EXPECT_EQ(order.m_strDescription, "101W3000");
  EXPECT_EQ(order.m_strSystem, winport::cp949(u8"수동주문"));
  EXPECT_EQ(order.m_strSignalTime1, "20260105090000");
  EXPECT_EQ(order.m_strData6, "0");
}

TEST(RequestOrderTest, TheTimeTextFollowsTheInstalledClockWithinASecond) {
  const ScopedManualClock clock;
  EXPECT_EQ(CurrentTimeText(), "20260105090000");
  // 999 ms stay within the second and the text must not change; one more millisecond starts the
  // next second.
  clock->Advance(999);
  EXPECT_EQ(CurrentTimeText(), "20260105090000");
  clock->Advance(1);
  EXPECT_EQ(CurrentTimeText(), "20260105090001");
  EXPECT_EQ(TodayText(), "20260105");
  winport::SYSTEMTIME earlier{};
  earlier.wYear = 2025;
  earlier.wMonth = 12;
  earlier.wDay = 31;
  earlier.wHour = 23;
  earlier.wMinute = 59;
  earlier.wSecond = 59;
  // Time goes backwards here, so a text kept from before must not be reused merely because the
  // clock shows no later second.
  clock->SetLocalTime(earlier);
  EXPECT_EQ(CurrentTimeText(), "20251231235959") << "a clock set back";
  {
    // Starts again at 09:00 on 5 January and replaces the first clock until the block ends. The
    // text has to follow the clock that is installed, in both directions.
    const ScopedManualClock other;
    EXPECT_EQ(CurrentTimeText(), "20260105090000") << "another clock installed";
  }
  EXPECT_EQ(CurrentTimeText(), "20251231235959") << "the first clock back";
}

TEST(SiseDataTest, CacheAnswersEmptyForWhatItDoesNotHold) {
  CSiseDataManager& cache = CSiseDataManager::Instance();
  // The manager is shared by the whole process, so entries of another test could still be in it.
  cache.Clear();
  EXPECT_EQ(cache.GetSiseDataList(), nullptr);
  EXPECT_EQ(cache.AddSiseData("101W3000"), 1);
  EXPECT_EQ(cache.AddSiseData("101W3000"), 0);
  // AddSiseData only makes room for the code. Until a first value is set there is no quote to hand
  // out.
  EXPECT_EQ(cache.GetSiseClass("101W3000"), nullptr) << "no quote yet";
  EXPECT_EQ(cache.SetSiseData("101W3000", 7, "250.15"), 1);
  // Field 11 is out of range and an unknown code is not added on the way; both are refused with 0.
  EXPECT_EQ(cache.SetSiseData("101W3000", 11, "1.00"), 0);
  EXPECT_EQ(cache.SetSiseData("NOSUCH", 0, "1.00"), 0);
  EXPECT_EQ(cache.GetSiseData("101W3000", 7), "250.15");
  EXPECT_EQ(cache.GetSiseData("101W3000", 0), "");
  EXPECT_EQ(cache.GetSiseData("NOSUCH", 0), "");
  EXPECT_NE(cache.GetSiseClass("101W3000"), nullptr);
  cache.DeleteSiseData("101W3000");
  // Deleting a code that is gone already has no effect. With the last code removed, the list is
  // null again, as at the start.
  cache.DeleteSiseData("101W3000");
  EXPECT_EQ(cache.GetSiseDataList(), nullptr);
}

TEST(AutoReOrderTest, ElementsAreFoundByKeyOrByNumberAndAccount) {
  CAutoReOrderManager& table = CAutoReOrderManager::Instance();
  table.Clear();
  auto entry = std::make_unique<CAutoReOrderInfo>("tt");
  for (const char* key : {"1", "2"}) {
    auto order = std::make_unique<COrderInfo>();
    order->m_strKey = key;
    order->m_strAccount = "1234567831";
    entry->Orders.push_back(std::move(order));
  }
  // The table takes ownership below and the unique_ptr is empty afterwards, so the address is kept
  // for the checks. It stays valid as long as the table holds the entry.
  CAutoReOrderInfo* stored = entry.get();
  ASSERT_EQ(table.AddReOrder(10001, std::move(entry)), 1);
  EXPECT_EQ(table.GetReOrderInfo(10001), stored);
  EXPECT_EQ(stored->Step, 1);
  EXPECT_EQ(table.UpdateReOrder(10001, stored), 1);

  // Keys and order numbers are compared without leading zeros, and accounts without dashes: "001"
  // finds key 1, and "0000077" finds number 77.
  table.SetOrderNo("001", "77");
  EXPECT_EQ(stored->Orders[0]->OrderNo, "77");
  table.UpdateReOrderInfo("0000077", "12345678-31", "3");
  EXPECT_EQ(stored->Orders[0]->RemainQty, "3");
  // With two arguments the order is found by number and account, with one by its key. The first
  // call removes key 1, the second key 2.
  table.DeleteReOrder("77", "1234567831");
  ASSERT_EQ(stored->Orders.size(), 1u);
  table.DeleteReOrder("02");
  EXPECT_TRUE(stored->Orders.empty());
  EXPECT_EQ(table.GetReOrderInfo(10002), nullptr);
}

TEST(AccountDataTest, AccountsAreFoundByNumberWhateverTheOrderTheyCameIn) {
  CAccountData list;
  list.AddAccount("3333333331", ACCOUNT_DATA{"", "C", "", "", "", "", "", "", "", "3"});
  list.AddAccount("111-11-11131", ACCOUNT_DATA{"", "A", "", "", "", "", "", "", "", "1"});
  list.AddAccount("2222222231", ACCOUNT_DATA{"", "B", "", "", "", "", "", "", "", "2"});
  // The leading space is dropped, so this is an account the list already holds. Name and
  // multiplier are replaced, the latter by an empty text, and the account keeps its position 1.
  list.AddAccount(" 1111111131", ACCOUNT_DATA{"", "A2", "", "", "", "", "", "", "", ""});  // replaces A in its place
  // Everything done to the list from here on must leave the copy alone, including how it looks
  // accounts up by number.
  const CAccountData copy = list;
  list.AddAccount("0000000031", ACCOUNT_DATA{"", "Z", "", "", "", "", "", "", "", "9"});
  list.Clear();
  list.AddAccount("4444444431", ACCOUNT_DATA{"", "D", "", "", "", "", "", "", "", "4"});

  ASSERT_EQ(copy.GetAccountCount(), 3) << "a copy keeps what the list held when it was made";
  EXPECT_EQ(copy.GetSeqAccount(0), "3333333331");
  EXPECT_EQ(copy.GetSeqAccount(1), "1111111131");
  EXPECT_EQ(copy.GetSeqAccount(2), "2222222231");
  // An account that is not held has the multiplier "1", so the caller can still calculate with it.
  // One that is held with an empty multiplier gives the empty text. The two accounts added after
  // the copy count as not held.
  const struct {
    const char* asked;
    const char* name;
    const char* multiplier;
  } cases[] = {
      {"1111111131", "A2", ""}, {"111-11-11131", "A2", ""}, {"2222222231", "B", "2"}, {"3333333331", "C", "3"},
      {"0000000031", "", "1"},  {"4444444431", "", "1"},    {"", "", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(copy.GetAccountName(c.asked), c.name);
    EXPECT_EQ(copy.GetAccountMultiplier(c.asked), c.multiplier);
  }
  ASSERT_EQ(list.GetAccountCount(), 1);
  EXPECT_EQ(list.GetAccountName("4444444431"), "D");
  EXPECT_EQ(list.GetAccountName("3333333331"), "");
}

TEST(AccountDataTest, DisplayFormsFollowTheMask) {
  struct Case {
    const char* name;
    const char* account;
    const char* mask;
    const char* shown;
  };
  // Each # takes one character and other mask characters are inserted as they are. A short number
  // ends early: ten digits fill only five of the last six places. Digits beyond the mask are
  // appended: 12345 with ##-# gives 12-3 and then 45.
  const Case cases[] = {
      {"ten digits", "1234567831", "###-##-######", "123-45-67831"},
      {"default mask", "1234567831", "", "123-45-67831"},
      {"dashes in the input", "123-45-67831", "###-##-######", "123-45-67831"},
      {"longer than the mask", "12345", "##-#", "12-345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaskAccount(c.account, c.mask), c.shown);
  }
}

}  // namespace
}  // namespace terminal
