// What the store keeps of a signal when the screen's process is killed the
// moment its order TR has left: a screen in a child process sends, this
// process kills it (SIGKILL) before any reply, opens the store again and
// finds every order of the signal in the order log.
#include <chrono>
#include <future>

#include "order_reply.h"
#include "screen_fixture.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_log.h"
#include "terminal/userstore/strategy_data.h"
#include "winport/base/text.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

constexpr int kAccounts = 15;

// Holds the server's answer to the order TR until it goes, so no reply can
// reach the screen before it is killed.
class HeldOrderTr {
 public:
  explicit HeldOrderTr(sim::TradingServer& server) {
    server.SetHandler(sim::kOrderTrCode, [arrived = arrived_, release = release_.get_future().share()](
                                             const terminal::TrRequestFrame&) {
      arrived->set_value();
      release.wait();
      return sim::ScriptedReply{};
    });
  }
  ~HeldOrderTr() { release_.set_value(); }
  HeldOrderTr(const HeldOrderTr&) = delete;
  HeldOrderTr& operator=(const HeldOrderTr&) = delete;

  bool WaitForArrival() {
    return arrived_->get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  }

 private:
  std::shared_ptr<std::promise<void>> arrived_ = std::make_shared<std::promise<void>>();
  std::promise<void> release_;
};

class OrderDurabilityTest : public ScreenTest {
 protected:
  // The store of a screen that has run before: a strategy "tt" of group G1
  // with kAccounts accounts, their passwords saved; the screen then closed.
  void PrepareStore() {
    AgreeBefore();
    ASSERT_NE(StartScreen(), nullptr);
    securities_ = terminal::CConfigData::Instance().GetSecurities();
    user_ = terminal::CConfigData::Instance().GetUserId();
    auto& store = terminal::CUserDataMng::Instance();
    std::vector<terminal::LinkAccount> links;
    terminal::CAccountData group;
    for (int i = 0; i < kAccounts; ++i) {
      const std::string number = winport::Format("%08d31", 10000000 + i);
      links.push_back({number, "holder", "pw"});
      group.AddAccount(number, terminal::ACCOUNT_DATA{number, "holder", "", "", "", "", "", "", "", "1"});
    }
    ASSERT_TRUE(terminal::SaveLinkAccounts(links));
    ASSERT_EQ(store.AddGroup("G1", "", "1", securities_, user_), 1);
    ASSERT_EQ(store.SaveGroupAccount("G1", group, securities_, user_), 1);
    terminal::CStrategyData strategy("tt");
    strategy.Symbol = "101S3000";
    strategy.MarketOrderType = cp949(u8"시장가");
    ASSERT_EQ(store.InsertStrategy(strategy, "G1", cp949(u8"자동"), securities_, user_), 1);
    DestroyScreen(host_);
    host_ = nullptr;
    ASSERT_FALSE(store.IsOpen());
  }

  std::string securities_;
  std::string user_;
};

TEST_F(OrderDurabilityTest, EveryOrderOfASignalSurvivesAKillRightAfterItsOrderTrLeft) {
  ASSERT_NO_FATAL_FAILURE(PrepareStore());
  HeldOrderTr held(server_);
  const std::optional<winport::ProcessId> child =
      winport::StartProcess({winport::Format("order_flow_child %d", static_cast<int>(server_.port())), "", {}});
  ASSERT_TRUE(child.has_value());
  const bool arrived = held.WaitForArrival();
  ASSERT_TRUE(winport::TerminateProcess(*child, 137));
  ASSERT_EQ(winport::WaitForProcess(*child, winport::INFINITE), 137);
  ASSERT_TRUE(arrived) << "the child's order TR never reached the server";

  ASSERT_EQ(terminal::CUserDataMng::Instance().Init("TSAutoOrder_QZ"), 1);
  terminal::COrderLogList log;
  terminal::CUserDataMng::Instance().GetOrderLog(log, "00000000000000", "99999999999999", securities_, user_, "",
                                                 "", "");
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kAccounts));
  for (int i = 0; i < kAccounts; ++i) {
    SCOPED_TRACE(i);
    const terminal::COrderLogData& entry = log[static_cast<std::size_t>(i)];
    EXPECT_EQ(entry.m_strAccount, winport::Format("%08d31", 10000000 + i));
    EXPECT_EQ(entry.m_strStrategy, "tt");
    EXPECT_EQ(entry.m_strCode, "101S3000");
    EXPECT_EQ(entry.m_strQuantity, "1");
    EXPECT_EQ(entry.m_strState, cp949(u8"주문전송")) << "sent, its reply never came";
  }
}

}  // namespace
}  // namespace tradepilot::testing
