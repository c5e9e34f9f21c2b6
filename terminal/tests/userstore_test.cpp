// The data store's manager on a real SQLite file: strategies and groups
// across a restart, the cached group lists, batches, and the sent orders'
// journal.
#include "terminal/userstore/user_data_mng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "userstore_fixture.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/sise_data.h"
#include "winport/base/debug_output.h"
#include "winport/base/text.h"
#include "winport/os/file_system.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/ui/message_loop.h"

namespace terminal {
namespace {

using namespace terminal::testing;

TEST_F(UserstoreTest, StrategiesAndTheOrderLogSurviveARestart) {
  CStrategyData strategy("tt");
  strategy.MarketOrderType = winport::cp949(u8"시장가");
  strategy.Symbol = "101W3000";
  ASSERT_EQ(store().InsertStrategy(strategy, "G1", winport::cp949(u8"자동"), kFirm, kUser), 1);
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
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log[0].m_strOrderNo, "12345");
  EXPECT_EQ(log[0].m_strState, winport::cp949(u8"주문확인"));
}

TEST_F(UserstoreTest, NoPasswordReachesTheStoreFile) {
  CRequestOrder order = Order("1", "20260105090000");
  ASSERT_EQ(store().AddOrder(order), 1);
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

TEST_F(UserstoreTest, ModifyStrategyStoresTheEditorsFieldsAndKeepsTheRest) {
  CStrategyData strategy("tt");
  ASSERT_EQ(store().InsertStrategy(strategy, "G1", winport::cp949(u8"반자동"), kFirm, kUser), 1);
  EXPECT_EQ(store().InsertStrategy(strategy, "G2", "", kFirm, kUser), 0) << "the name exists";

  CStrategyData* listed = strategies().GetStrategy("tt");
  listed->LinkMode = winport::cp949(u8"신규연결");
  listed->SquaredToday = 1;
  ASSERT_EQ(strategies().UpdateStrategy("tt", *listed), 1);  // the list's own object

  CStrategyData edited("tt");  // a fresh record, as the editor builds it
  edited.Symbol = "105W3000";
  edited.ReOrderOn = 1;
  ASSERT_EQ(store().ModifyStrategy(edited, kFirm, kUser), 1);
  Restart();
  ASSERT_EQ(store().LoadStrategyList(kFirm, kUser), 1);
  const CStrategyData* loaded = strategies().GetStrategy("tt");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Symbol, "105W3000");
  EXPECT_EQ(loaded->ReOrderOn, 1);
  EXPECT_EQ(loaded->Group, "G1");
  EXPECT_EQ(loaded->Mode, winport::cp949(u8"반자동"));
  EXPECT_EQ(loaded->LinkMode, winport::cp949(u8"신규연결"));
  EXPECT_EQ(loaded->SquaredToday, 1) << "marked today";

  EXPECT_EQ(store().ModifyStrategyGroup("tt", "G2", winport::cp949(u8"보류"), kFirm, kUser), 1);
  EXPECT_EQ(strategies().GetStrategy("tt")->Group, "G2");
  EXPECT_EQ(store().ModifyStrategy(CStrategyData("nosuch"), kFirm, kUser), 0);
  EXPECT_EQ(store().DeleteStrategy("tt", kFirm, kUser), 1);
  EXPECT_EQ(strategies().FindStrategy("tt"), 0);
}

TEST_F(UserstoreTest, ALoadStartsEveryLinkAfreshAndForgetsAnEarlierDaysSquare) {
  ASSERT_EQ(store().InsertStrategy(CStrategyData("tt"), "", "", kFirm, kUser), 1);
  CStrategyData* listed = strategies().GetStrategy("tt");
  listed->SquaredToday = 1;
  listed->LinkStarted = 1;
  ASSERT_EQ(strategies().UpdateStrategy("tt", *listed), 1);

  Restart();
  ASSERT_EQ(store().LoadStrategyList(kFirm, kUser), 1);
  EXPECT_EQ(strategies().GetStrategy("tt")->LinkStarted, 0);
  EXPECT_EQ(strategies().GetStrategy("tt")->SquaredToday, 1);

  clock_->Advance(24 * 3600 * 1000);
  Restart();
  ASSERT_EQ(store().LoadStrategyList(kFirm, kUser), 1);
  EXPECT_EQ(strategies().GetStrategy("tt")->SquaredToday, 0);
}

TEST_F(UserstoreTest, StrategiesBelongToTheirFirmAndUser) {
  ASSERT_EQ(store().InsertStrategy(CStrategyData("mine"), "", "", kFirm, kUser), 1);
  ASSERT_EQ(store().InsertStrategy(CStrategyData("theirs"), "", "", kFirm, "user2"), 1);
  ASSERT_EQ(store().LoadStrategyList(kFirm, "user2"), 1);
  ASSERT_EQ(strategies().GetCount(), 1);
  EXPECT_EQ(strategies().GetStrategyName(0), "theirs");
  EXPECT_EQ(strategies().GetStrategyName(1), "");
}

TEST_F(UserstoreTest, GroupsKeepTheirAccountsInOrder) {
  ASSERT_EQ(store().AddGroup("G1", winport::cp949(u8"코스피선물"), "2", kFirm, kUser), 1);
  ASSERT_EQ(store().AddGroup("G0", winport::cp949(u8"위탁"), "1", kFirm, kUser), 1);
  EXPECT_EQ(store().AddGroup("G1", "", "", kFirm, kUser), 0);
  CAccountData accounts;
  accounts.AddAccount("2222222231", ACCOUNT_DATA{"", "B", "", winport::cp949(u8"코스피선물"), "", "", "", "", "", "6"});
  accounts.AddAccount("111-11-11131", ACCOUNT_DATA{"", "A", "", winport::cp949(u8"코스피선물"), "", "", "", "", "", "2"});
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  EXPECT_EQ(store().SaveGroupAccount("NOSUCH", accounts, kFirm, kUser), 0);

  CAccountGroup groups;
  ASSERT_EQ(store().GetGroupList(groups, kFirm, kUser), 1);
  ASSERT_EQ(groups.GetGroupCount(), 2);
  EXPECT_EQ(groups.GetGroupName(0), "G1");
  EXPECT_EQ(groups.GetGroupMultiplier(0), "2");
  EXPECT_EQ(groups.GetGroupType(1), winport::cp949(u8"위탁"));

  CAccountData members;
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 2);
  EXPECT_EQ(members.GetSeqAccount(0), "2222222231");
  EXPECT_EQ(members.GetSeqAccount(1), "1111111131");
  EXPECT_EQ(members.GetAccountMultiplier("11111111-31"), "2");
  EXPECT_EQ(members.GetMaskedAccount("1111111131"), "111-11-11131");

  ASSERT_EQ(store().DeleteGroup("G1", kFirm, kUser), 1);
  EXPECT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 0);
  EXPECT_EQ(store().DeleteGroup("G1", kFirm, kUser), 0);
}

TEST_F(UserstoreTest, AGroupsAccountsAreReadAgainOnceAnyoneChangesThem) {
  ASSERT_EQ(store().AddGroup("G1", "", "1", kFirm, kUser), 1);
  CAccountData accounts;
  accounts.AddAccount("1111111131", ACCOUNT_DATA{"", "A", "", "", "", "", "", "", "", "1"});
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  CAccountData members;
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 1);
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 1);

  // Another program adds an account to the group.
  OtherConnection other(StoreFile(root()));
  ASSERT_TRUE(other.Run("INSERT INTO group_account (securities, user_id, group_name, seq, account, name, data2, type, "
                        "data4, data5, data6, data7, mask, multiplier) VALUES ('Velcor', 'user1', 'G1', 2, "
                        "'2222222231', 'B', '', '', '', '', '', '', '', '3')"));
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 2);
  EXPECT_EQ(members.GetAccountMultiplier("2222222231"), "3");

  // This store changes it; another group is read as its own.
  accounts.AddAccount("3333333331", ACCOUNT_DATA{"", "C", "", "", "", "", "", "", "", "1"});
  ASSERT_EQ(store().SaveGroupAccount("G1", accounts, kFirm, kUser), 1);
  ASSERT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 2);
  EXPECT_EQ(members.GetSeqAccount(1), "3333333331");
  EXPECT_EQ(store().GetGroupAccountList(members, "G2", kFirm, kUser), 0);
  ASSERT_EQ(store().DeleteGroup("G1", kFirm, kUser), 1);
  EXPECT_EQ(store().GetGroupAccountList(members, "G1", kFirm, kUser), 0);
}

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
  EXPECT_EQ(store().Batch([&] { ran = true; }), 0);
  EXPECT_FALSE(ran);
}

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
  ASSERT_TRUE(OtherConnection(StoreFile(root()))
                  .Run("CREATE TRIGGER no_blank_time BEFORE INSERT ON order_log WHEN NEW.order_time = '' "
                       "BEGIN SELECT RAISE(ABORT, 'no time'); END"));
  int blank_result = -1;
  ASSERT_EQ(store().Batch([&] {
    settled.SetRequestReqult(1);
    settled.m_strOrderNo = "77";
    EXPECT_EQ(store().AddOrder(settled), 1);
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
  std::filesystem::path journal() const { return StoreFile(root()).string() + "-sent"; }
  std::string JournalBytes() const { return ReadHostFile(journal().lexically_relative(root())); }
  std::filesystem::path kept_aside() const { return journal().string() + ".corrupt"; }
  std::string KeptAsideBytes() const { return ReadHostFile(kept_aside().lexically_relative(root())); }
  void PutJournal(const std::string& bytes) const {
    ASSERT_TRUE(winport::GetFileSystem()
                    .WriteFileAtomically(journal(), bytes, winport::FileMode::kOwnerOnly)
                    .ok());
  }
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
      orders.push_back(Order(std::to_string(first_key + i), "20260105090000", std::to_string(1111111131 + i)));
    }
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
  CRequestOrder reply = Order("4", "20260105090000", "1111111131");
  reply.SetRequestReqult(1);
  reply.m_strOrderNo = "77";
  ASSERT_EQ(store().AddOrder(reply), 1);
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Log()[3].m_strOrderNo, "77");
  EXPECT_EQ(Log()[3].m_strState, winport::cp949(u8"주문확인"));
}

TEST_F(SentOrdersTest, ABatchTakesTheJournalInFirstAndKeepsItsOwnEntriesInItsCommit) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  std::string seen_inside;
  ASSERT_EQ(store().Batch([&] {
    CRequestOrder reply = Order("1", "20260105090000", "1111111131");
    reply.SetRequestReqult(1);
    reply.m_strOrderNo = "77";
    EXPECT_EQ(store().AddOrder(reply), 1);
    ASSERT_NO_FATAL_FAILURE(SendSignal(1, 3));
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
  const Case cases[] = {
      {"killed before the copy", false, 0, 3},
      {"killed between the copy and emptying the journal", true, 0, 3},
      {"killed in the middle of the second append", false, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
  const std::size_t first_size = 8 + (static_cast<unsigned char>(left[0]) | static_cast<unsigned char>(left[1]) << 8);
  ASSERT_LT(first_size, left.size());
  std::string flipped = left;
  flipped[20] ^= 0x10;  // inside the first record's payload
  const std::string endless = {4, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};

  struct Case {
    const char* name;
    std::string journal;
    std::size_t entries;  // in the log after the open
    std::string kept;
  };
  const Case cases[] = {
      {"a flipped byte in the first record", flipped, 1, flipped.substr(0, first_size)},
      {"twelve bytes counting 2^32 - 1 entries", endless, 0, endless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUserDataMng::DestroyInstance();
    ASSERT_TRUE(OtherConnection(StoreFile(root())).Run("DELETE FROM order_log"));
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
  const std::string journal_bytes = "damaged" + JournalBytes();
  CUserDataMng::DestroyInstance();
  ASSERT_TRUE(OtherConnection(StoreFile(root())).Run("DELETE FROM order_log"));
  ASSERT_NO_FATAL_FAILURE(PutJournal(journal_bytes));

  const auto files = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(files);
  files->MakeUnwritable(kept_aside());
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Log().size(), 2u) << "whole records reach the log";
  EXPECT_EQ(JournalBytes(), journal_bytes) << "the journal stays for the next open";

  files->Clear();
  ASSERT_NO_FATAL_FAILURE(Restart());
  EXPECT_EQ(Log().size(), 2u) << "nothing is taken twice";
  EXPECT_EQ(KeptAsideBytes(), "damaged");
  EXPECT_TRUE(JournalBytes().empty());
}

TEST_F(SentOrdersTest, WhileAnotherProgramHoldsTheJournalEntriesGoInDirectly) {
  CUserDataMng::DestroyInstance();
  auto held = winport::GetFileSystem().LockFile(journal(), true, winport::LockWait::kWait);
  ASSERT_TRUE(held.ok());
  Open();
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  EXPECT_EQ(Rows(), "2");
  EXPECT_TRUE(JournalBytes().empty());
}

TEST_F(SentOrdersTest, AJournalThatCannotBeWrittenLosesNoEntry) {
  const auto files = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(files);
  Restart();  // the journal is opened through the faulty file system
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
  ASSERT_TRUE(other.Run("CREATE TRIGGER refuse BEFORE INSERT ON order_log BEGIN SELECT RAISE(ABORT, 'full'); END"));
  EXPECT_EQ(send(2), 0);
  EXPECT_EQ(JournalBytes().size(), 10u) << "a cut record";
  files->Clear();
  ASSERT_TRUE(other.Run("DROP TRIGGER refuse"));
  ASSERT_EQ(send(3), 1);
  EXPECT_EQ(Rows(), "3");

  Restart();  // what the journal kept of the cut record is not taken for an entry
  const COrderLogList log = Log();
  ASSERT_EQ(log.size(), 3u);
  for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].m_strKey, std::to_string(i + 1));
}

TEST_F(SentOrdersTest, NoPasswordReachesTheJournal) {
  ASSERT_NO_FATAL_FAILURE(SendSignal(2));
  ASSERT_FALSE(JournalBytes().empty());
  EXPECT_EQ(JournalBytes().find("S3cr3tPw"), std::string::npos);
}

TEST_F(UserstoreTest, CallsBeforeInitFailQuietly) {
  CUserDataMng::DestroyInstance();
  COrderLogList log;
  EXPECT_EQ(store().AddOrder(Order("1", "20260105090000")), 0);
  EXPECT_EQ(store().LoadStrategyList(kFirm, kUser), 0);
  EXPECT_EQ(store().GetOrderLog(log, "0", "9", kFirm, kUser, "", "", ""), 0);
  EXPECT_EQ(store().Init("../escape"), 0);
  EXPECT_EQ(store().Init(""), 0);
}

}  // namespace
}  // namespace terminal
