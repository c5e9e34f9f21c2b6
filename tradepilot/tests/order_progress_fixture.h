// The order-progress pages against the simulated server: the page fixture's
// store and sandbox, a manual clock, the server's balance and order desks,
// three futures accounts of the store and the link library (with saved
// passwords) that make up group "G1", a fourth account outside it, and the
// strategy "tt" of that group.
#ifndef TRADEPILOT_TESTS_ORDER_PROGRESS_FIXTURE_H_
#define TRADEPILOT_TESTS_ORDER_PROGRESS_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "balance_desk.h"
#include "order_query_desk.h"
#include "page_fixture.h"
#include "terminal/commgate/commgate.h"
#include "terminal/logbook/logbook.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/strategy_data.h"
#include "trading_server.h"
#include "winport/testing/pump.h"
#include "winport/testing/scoped_clock.h"
#include "winport/base/text.h"
#include "xlsx_reader.h"

namespace tradepilot::testing {

using winport::testing::PumpUntilPatient;

// The character at index 7 tells the accounts apart: 0, 1 and 2. The names and passwords in SetUp
// are built from it.
inline const std::vector<std::string> kGroupAccounts = {"1000000031", "1000000131", "1000000231"};
inline constexpr const char* kOtherAccount = "2000000031";

// Pages under test talk to the server over the comm layer, while a test scripts and inspects the
// answers through the two desks. The store, the link library and the process-wide account list
// must agree on the accounts, so SetUp fills all three.
class OrderProgressTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ASSERT_TRUE(server_.listening());
    // Handlers are in place before the comm layer learns the server's port, so the first request
    // already finds its desk. One order desk answers both the order check and the unfilled TR.
    server_.SetHandler(sim::kBalanceTrCode, balances_->Handler());
    server_.SetHandler(sim::kOrderCheckTrCode, orders_->Handler());
    server_.SetHandler(sim::kUnfilledTrCode, orders_->Handler());
    terminal::CommSetServer("127.0.0.1", server_.port());
    std::vector<terminal::LinkAccount> links;
    terminal::CAccountData group;
    for (const std::string& account : kGroupAccounts) {
      // The account ending in 131, for example, gets the name holder1 and the password 01pw.
      links.push_back({account, "holder" + account.substr(7, 1), "0" + account.substr(7, 1) + "pw"});
      group.AddAccount(account, terminal::ACCOUNT_DATA{account, "holder", "", "", "", "", "", "", "", "1"});
    }
    // Added after the loop, so this account is linked and listed but stays out of the group.
    links.push_back({kOtherAccount, "other", "pw"});
    ASSERT_TRUE(terminal::SaveLinkAccounts(links));
    for (const terminal::LinkAccount& link : links) {
      terminal::CAccountData::s_InstanceAccount.AddAccount(link.number, link.name, "", winport::cp949(u8"코스피선물"),
                                                           "", "", "", "", "###-##-######", "1");
    }
    auto& store = terminal::CUserDataMng::Instance();
    ASSERT_EQ(store.AddGroup("G1", "", "1", kSecurities, kUser), 1);
    ASSERT_EQ(store.SaveGroupAccount("G1", group, kSecurities, kUser), 1);
    terminal::CStrategyData strategy("tt");
    strategy.Symbol = "101S3000";
    strategy.Mode = winport::cp949(u8"자동");
    strategy.Comment = "trend";
    ASSERT_EQ(store.InsertStrategy(strategy, "G1", winport::cp949(u8"자동"), kSecurities, kUser), 1);
  }

  // Communication stops first, then the static account list is emptied, since it would otherwise
  // carry accounts into the next test. The base class comes last, mirroring SetUp.
  void TearDown() override {
    terminal::CommShutdown();
    terminal::CAccountData::s_InstanceAccount.Clear();
    terminal::FFlushLog();
    PageTest::TearDown();
  }

  // Needs the accounts that SetUp added, with their display pattern.
  static std::string Masked(const std::string& account) {
    return terminal::CAccountData::s_InstanceAccount.GetMaskedAccount(account);
  }

  // A balance notice of `account` as the server pushes it (block 1 holds the fields).
  static terminal::RealPushFrame BalanceNotice(const std::string& account, const std::string& code,
                                               const char8_t* side, const std::string& quantity) {
    // Sized for the highest index used, 22; fields not set here stay empty. The quantity goes into
    // both 7 and 22.
    std::vector<std::string> fields(23);
    fields[0] = account;
    fields[1] = code;
    fields[5] = "1500";
    fields[6] = "1.25";
    fields[7] = quantity;
    fields[8] = "255.00";
    fields[10] = "257.00";
    fields[18] = winport::cp949(side);
    fields[22] = quantity;
    return terminal::RealPushFrame{67, 34, account, {{"header"}, fields}};
  }

  // Declared before the server, so the manual clock is in place when the server is built and
  // outlives it.
  winport::testing::ScopedManualClock clock_;
  sim::TradingServer server_;
  std::shared_ptr<sim::BalanceDesk> balances_ = sim::BalanceDesk::Create();
  std::shared_ptr<sim::OrderQueryDesk> orders_ = sim::OrderQueryDesk::Create();
};

}  // namespace tradepilot::testing

#endif  // TRADEPILOT_TESTS_ORDER_PROGRESS_FIXTURE_H_
