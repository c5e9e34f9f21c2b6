// A started screen with sending on, a strategy "tt" of group "G1" and the
// simulated server's order desk: the flow from a filled-order signal to the
// order TR and its reply, over real loopback sockets.
#ifndef TRADEPILOT_TESTS_ORDER_FLOW_FIXTURE_H_
#define TRADEPILOT_TESTS_ORDER_FLOW_FIXTURE_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "order_reply.h"
#include "screen_fixture.h"
#include "terminal/logbook/logbook.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/order_log.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/strategy_data.h"
#include "winport/base/text.h"

namespace tradepilot::testing {

struct GroupAccount {
  std::string number;      // as the group keeps it
  std::string link_number; // as the link library keeps it
  std::string password;
  std::string multiplier;
};

// Whether a line of the screen's log contains `text`.
inline bool Logged(const terminal::LogCapture& log, const std::string& text) {
  for (const auto& line : log.lines()) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

class OrderFlowTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    server_.SetHandler(sim::kOrderTrCode, desk_->Handler());
    AgreeBefore();
    view_ = StartScreen();
    ASSERT_NE(view_, nullptr);
    view_->send_button().UserClick();
    ASSERT_TRUE(view_->sending());
    SetUpGroup({{"12345678", "1234567831", "pw1", "1"}, {"1111111131", "1111111131", "pw2", "3"},
                {"2222222231", "2222222231", "pw3", "1"}});
    strategy_ = terminal::CStrategyData("tt");
    strategy_.Symbol = "101S3000";
    strategy_.MarketOrderType = winport::cp949(u8"시장가");
    strategy_.LimitOrderType = winport::cp949(u8"지정가");
    strategy_.LimitPriceType = "ORDERPRICE";
    strategy_.LimitBuyDelta = "0.05";
    strategy_.LimitSellDelta = "-0.05";
  }

  std::string securities() const { return terminal::CConfigData::Instance().GetSecurities(); }
  std::string user() const { return terminal::CConfigData::Instance().GetUserId(); }

  void SetUpGroup(const std::vector<GroupAccount>& accounts) {
    std::vector<terminal::LinkAccount> links;
    terminal::CAccountData group;
    for (const GroupAccount& a : accounts) {
      links.push_back({a.link_number, "holder", a.password});
      group.AddAccount(a.number, terminal::ACCOUNT_DATA{a.number, "holder " + a.number, "", "", "", "", "", "", "",
                                                        a.multiplier});
    }
    ASSERT_TRUE(terminal::SaveLinkAccounts(links));
    auto& store = terminal::CUserDataMng::Instance();
    store.DeleteGroup("G1", securities(), user());
    ASSERT_EQ(store.AddGroup("G1", "", "1", securities(), user()), 1);
    ASSERT_EQ(store.SaveGroupAccount("G1", group, securities(), user()), 1);
  }

  // `count` accounts 1000000031, 1000000131, ... with multiplier 1.
  static std::vector<GroupAccount> NumberedAccounts(int count) {
    std::vector<GroupAccount> accounts;
    for (int i = 0; i < count; ++i) {
      const std::string number = winport::Format("%08d31", 10000000 + i);
      accounts.push_back({number, number, "pw", "1"});
    }
    return accounts;
  }

  void AddStrategy(const char8_t* mode) {
    terminal::CUserDataMng::Instance().DeleteStrategy(strategy_.Name, securities(), user());
    ASSERT_EQ(terminal::CUserDataMng::Instance().InsertStrategy(strategy_, "G1", winport::cp949(mode), securities(),
                                                                user()),
              1);
  }

  static terminal::FilledOrderSignal Signal(std::string order_type = "LE", std::string order = "Buy 2 at Market",
                                            std::string system = "tt(3,5)") {
    terminal::FilledOrderSignal s;
    s.symbol = " /KS9Z ";
    s.order_type = std::move(order_type);
    s.order = std::move(order);
    s.fill_price = 25635;
    s.fill_time1 = "t1";
    s.fill_time2 = "t2";
    s.system = std::move(system);
    s.signal = "Sig1";
    s.entry_id = 4;
    return s;
  }

  void Fire(const terminal::FilledOrderSignal& signal) { view_->order_control().FireFilledOrder(signal); }

  // The order TRs the server received so far.
  std::vector<terminal::TrRequestFrame> OrderRequests() const {
    std::vector<terminal::TrRequestFrame> orders;
    for (const auto& r : server_.Requests()) {
      if (r.tr_code == sim::kOrderTrCode) orders.push_back(r);
    }
    return orders;
  }

  static bool QueueIdle() {
    const auto& queue = terminal::CReadyOrderInfoManager::Instance();
    return queue.IsWorking() == 0 && queue.GetCount() == 0;
  }

  // The desk answers every order TR; its first reply also carries `extra`
  // reply records after its own (its count grows with them), as a server
  // that answers a key twice or a key it was not sent.
  void AddToFirstReply(std::vector<std::string> extra) {
    auto added = std::make_shared<std::atomic<bool>>(false);
    server_.SetHandler(sim::kOrderTrCode, [desk = desk_, added, extra = std::move(extra)](
                                              const terminal::TrRequestFrame& request) {
      sim::ScriptedReply reply = desk->Answer(request.body);
      if (added->exchange(true) || reply.rows.empty() || reply.rows[0].empty()) return reply;
      std::string& block = reply.rows[0][0];
      block.replace(250, 4, winport::ZeroFill(winport::ToInt(block.substr(250, 4)) + std::ssize(extra), 4));
      for (const std::string& record : extra) block += record;
      return reply;
    });
  }

  // The desk answers every order TR but the first, whose reply holds only
  // the 250-byte header.
  void AnswerFirstWithItsHeaderOnly() {
    auto first = std::make_shared<std::atomic<bool>>(true);
    server_.SetHandler(sim::kOrderTrCode, [desk = desk_, first](const terminal::TrRequestFrame& request) {
      if (first->exchange(false)) return sim::ScriptedReply{{{std::string(250, ' ')}}, "", "0000", false};
      return desk->Answer(request.body);
    });
  }

  // Runs `send` and the queue's call it posts, and waits until the server
  // has the request.
  void SendAndAwaitRequest(const std::function<void()>& send) {
    const std::size_t before = server_.Requests().size();
    send();
    winport::PumpPending();
    ASSERT_TRUE(server_.WaitForRequests(before + 1, 10000));
  }

  // Pumps until `requests` order TRs were answered and the queue is idle.
  void PumpUntilAnswered(std::size_t requests) {
    ASSERT_TRUE(PumpUntilPatient([&] { return OrderRequests().size() >= requests && QueueIdle(); }));
  }

  terminal::COrderLogList OrderLog() {
    terminal::COrderLogList entries;
    terminal::CUserDataMng::Instance().GetOrderLog(entries, "00000000000000", "99999999999999", securities(), user(),
                                                   "", "", "");
    return entries;
  }

  std::shared_ptr<sim::OrderDesk> desk_ = sim::OrderDesk::Create();
  TradepilotView* view_ = nullptr;
  terminal::CStrategyData strategy_;
};

}  // namespace tradepilot::testing

#endif  // TRADEPILOT_TESTS_ORDER_FLOW_FIXTURE_H_
