// From a TradeStation fill to the order TR on the simulated server's socket,
// for a strategy whose group holds 15 accounts (the most one order TR
// carries) and for a group of one, with the daily log on.  Reports the
// median and the 99th percentile of that time.  Run by hand: speed belongs
// here, not in tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "order_reply.h"
#include "screen_sandbox.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/message_loop.h"
#include "winport/text.h"

namespace {

using winport::cp949;

// A sandbox with the terminal installed and the screen started, sending on,
// and a strategy whose group holds `accounts` accounts.
class OrderFlow {
 public:
  explicit OrderFlow(int accounts) {
    // The time is taken where the server reads the order TR: what the client
    // does after sending (the reply, the log) is not part of the measure.
    server_.SetHandler(sim::kOrderTrCode, [this, desk = desk_->Handler()](const terminal::TrRequestFrame& request) {
      arrived_ = std::chrono::steady_clock::now();
      return desk(request);
    });
    view_ = screen_.view();
    if (!view_) return;
    view_->send_button().UserClick();
    SetUpStrategy(accounts);
  }

  bool ready() const { return view_ != nullptr; }

  // Fires one fill and returns the time until the server holds its order TR;
  // then lets the reply settle so the next fill finds the queue idle.
  double FireOnce() {
    const std::size_t before = desk_->RequestCount();
    terminal::FilledOrderSignal signal;
    signal.symbol = "/KS9Z";
    signal.order_type = "LE";
    signal.order = "Buy 1 at Market";
    signal.fill_price = 25635;
    signal.system = "bench";
    const auto start = std::chrono::steady_clock::now();
    view_->order_control().FireFilledOrder(signal);
    winport::PumpPending();  // the queue's call to send
    server_.WaitForRequests(requests_ + 1, 10000);
    const auto end = arrived_.load();
    ++requests_;
    winport::PumpUntil([&] {
      return desk_->RequestCount() > before && terminal::CReadyOrderInfoManager::Instance().IsWorking() == 0;
    });
    terminal::COrderListManager::Instance().Clear();  // keys would run out over many fills
    return std::chrono::duration<double, std::micro>(end - start).count();
  }

 private:
  void SetUpStrategy(int accounts) {
    const std::string securities = terminal::CConfigData::Instance().GetSecurities();
    const std::string user = terminal::CConfigData::Instance().GetUserId();
    std::vector<terminal::LinkAccount> links;
    terminal::CAccountData group;
    for (int i = 0; i < accounts; ++i) {
      const std::string number = winport::Format("%08d31", 10000000 + i);
      links.push_back({number, "holder", "pw"});
      group.AddAccount(number, terminal::ACCOUNT_DATA{number, "holder", "", "", "", "", "", "", "", "1"});
    }
    terminal::SaveLinkAccounts(links);
    auto& store = terminal::CUserDataMng::Instance();
    store.AddGroup("G", "", "1", securities, user);
    store.SaveGroupAccount("G", group, securities, user);
    terminal::CStrategyData strategy("bench");
    strategy.Symbol = "101S3000";
    strategy.MarketOrderType = cp949(u8"시장가");
    store.InsertStrategy(strategy, "G", cp949(u8"자동"), securities, user);
  }

  sim::TradingServer server_;
  std::shared_ptr<sim::OrderDesk> desk_ = sim::OrderDesk::Create();
  tradepilot_bench::ScreenSandbox screen_{server_};
  tradepilot::TradepilotView* view_ = nullptr;
  std::size_t requests_ = 0;
  std::atomic<std::chrono::steady_clock::time_point> arrived_{};  // set on the server's thread
};

// state.range(0): the accounts of the strategy's group.
void BM_FillToOrderTr(benchmark::State& state) {
  OrderFlow flow(static_cast<int>(state.range(0)));
  if (!flow.ready()) {
    state.SkipWithError("the screen did not start");
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    const double us = flow.FireOnce();
    state.SetIterationTime(us / 1e6);
    micros.push_back(us);
  }
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(BM_FillToOrderTr)->ArgName("accounts")->Arg(15)->Arg(1)->UseManualTime()->Iterations(500);

}  // namespace
