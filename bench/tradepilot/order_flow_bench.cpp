// From a TradeStation fill to the order TR on the socket, for a strategy
// whose group holds 15 accounts (the most one order TR carries) and for a
// group of one, with the daily log on.  Reports the median and the 99th
// percentile of that time (the screen's part: until its send call has
// handed the TR to the kernel), and of the time until the simulated server
// has read it (which adds the server thread's wake-up).  Run by hand: speed
// belongs here, not in tests.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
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
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace {

using winport::cp949;

// The screen's first send call on the bench's thread after a fill: when the
// order TR was handed to the kernel.
std::atomic<pthread_t> g_screen_thread{};
std::atomic<bool> g_watching{false};
std::chrono::steady_clock::time_point g_sent;

}  // namespace

// Stands in for the C library's send() for the whole program (the socket
// layer's calls bind to it) to note that moment, then sends as the library does.
extern "C" ssize_t send(int fd, const void* bytes, size_t size, int flags) {
  using Send = ssize_t (*)(int, const void*, size_t, int);
  static const Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
  if (g_watching.load() && pthread_equal(pthread_self(), g_screen_thread.load())) {
    g_sent = std::chrono::steady_clock::now();
    g_watching = false;
  }
  return real(fd, bytes, size, flags);
}

namespace {

// A sandbox with the terminal installed and the screen started, sending on,
// and a strategy whose group holds `accounts` accounts.
class OrderFlow {
 public:
  explicit OrderFlow(int accounts) {
    // The server's time is taken where it reads the order TR.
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

  struct Times {
    double on_socket_us, at_server_us;
  };

  // Fires one fill and returns the times until its order TR is on the socket
  // and until the server has read it; then lets the reply settle so the next
  // fill finds the queue idle.
  Times FireOnce() {
    const std::size_t before = desk_->RequestCount();
    terminal::FilledOrderSignal signal;
    signal.symbol = "/KS9Z";
    signal.order_type = "LE";
    signal.order = "Buy 1 at Market";
    signal.fill_price = 25635;
    signal.system = "bench";
    g_screen_thread = pthread_self();
    g_watching = true;
    const auto start = std::chrono::steady_clock::now();
    view_->order_control().FireFilledOrder(signal);
    winport::PumpPending();  // the queue's call to send
    server_.WaitForRequests(requests_ + 1, 10000);
    const auto sent = g_sent;
    const auto arrived = arrived_.load();
    ++requests_;
    winport::PumpUntil([&] {
      return desk_->RequestCount() > before && terminal::CReadyOrderInfoManager::Instance().IsWorking() == 0;
    });
    terminal::COrderListManager::Instance().Clear();  // keys would run out over many fills
    return {std::chrono::duration<double, std::micro>(sent - start).count(),
            std::chrono::duration<double, std::micro>(arrived - start).count()};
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
  std::vector<double> on_socket;
  std::vector<double> at_server;
  for (auto _ : state) {
    const OrderFlow::Times times = flow.FireOnce();
    state.SetIterationTime(times.on_socket_us / 1e6);
    on_socket.push_back(times.on_socket_us);
    at_server.push_back(times.at_server_us);
  }
  if (on_socket.empty()) return;
  const auto report = [&state](std::vector<double>& micros, const std::string& prefix) {
    std::sort(micros.begin(), micros.end());
    state.counters[prefix + "median_us"] = micros[micros.size() / 2];
    state.counters[prefix + "p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  };
  report(on_socket, "");
  report(at_server, "server_");
}
BENCHMARK(BM_FillToOrderTr)->ArgName("accounts")->Arg(15)->Arg(1)->UseManualTime()->Iterations(500);

}  // namespace
