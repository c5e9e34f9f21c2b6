// The order flow with real-time data: the simulated server's quote desk
// answers the snapshot TR and pushes quote records and order notices.
#ifndef TRADEPILOT_TESTS_REALTIME_FIXTURE_H_
#define TRADEPILOT_TESTS_REALTIME_FIXTURE_H_

#include <string>
#include <vector>

#include "order_flow_fixture.h"
#include "quote_desk.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/sise_data.h"

namespace tradepilot::testing {

class RealTimeTest : public OrderFlowTest {
 protected:
  void SetUp() override {
    OrderFlowTest::SetUp();
    server_.SetHandler(sim::kQuoteTrCode, quotes_->Handler());
  }

  static terminal::CSiseDataManager& cache() { return terminal::CSiseDataManager::Instance(); }
  static terminal::CAutoReOrderManager& reorders() { return terminal::CAutoReOrderManager::Instance(); }
  static terminal::COrderListManager& orders() { return terminal::COrderListManager::Instance(); }

  // A quote whose offers rise and bids fall by 0.05 from the current price.
  static sim::Quote QuoteAround(const std::string& name, const std::string& current, double base) {
    sim::Quote quote{name, current, {}, {}};
    for (int i = 0; i < 5; ++i) {
      quote.offers[static_cast<std::size_t>(i)] = winport::Format("%.2f", base + 0.05 * (i + 1));
      quote.bids[static_cast<std::size_t>(i)] = winport::Format("%.2f", base - 0.05 * (i + 1));
    }
    return quote;
  }

  // The strategies' codes into the cache, the snapshot for them, and the
  // reply's prices in the cache for `code`.
  void LoadQuotes(const std::string& code) {
    view_->quote_path().RegisterStrategySymbols();
    view_->quote_path().RequestAllQuotes();
    ASSERT_TRUE(PumpUntilPatient([&] { return !cache().GetSiseData(code, 0).empty(); }));
  }

  void Push(const terminal::RealPushFrame& push) { server_.Push(push); }
  // Pushes a quote of another code last and waits for it, so every push
  // before it has been handled.
  void PushAndSettle(const terminal::RealPushFrame& push) {
    Push(push);
    const std::string sentinel = winport::Format("%d.00", ++sentinel_price_);
    Push(sim::QuotePush('K', kSentinelCode, {"", sentinel, {}, {}}));
    ASSERT_TRUE(PumpUntilPatient([&] { return cache().GetSiseData(kSentinelCode, 0) == sentinel; }));
  }
  // A cached and subscribed code whose quotes only mark that pushes arrived.
  void SubscribeSentinel() {
    cache().AddSiseData(kSentinelCode);
    view_->quote_path().CommReal(kSentinelCode);
  }

  static std::vector<std::string> Prices(std::string_view code) {
    std::vector<std::string> prices;
    for (int kind = 0; kind < terminal::CSiseData::kKinds; ++kind) prices.push_back(cache().GetSiseData(code, kind));
    return prices;
  }

  static constexpr const char* kSentinelCode = "999S9999";
  std::shared_ptr<sim::QuoteDesk> quotes_ = sim::QuoteDesk::Create();
  int sentinel_price_ = 0;
};

}  // namespace tradepilot::testing

#endif  // TRADEPILOT_TESTS_REALTIME_FIXTURE_H_
