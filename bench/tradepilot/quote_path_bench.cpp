// Quotes into the screen's quote cache with 50 subscribed codes: real-time
// records pushed by the simulated server over a loopback socket, through
// the communication library and the view's handler, in records per second;
// and the cache update alone, for comparison.  Run by hand: speed belongs
// here, not in tests.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "quote_desk.h"
#include "quote_tr.h"
#include "screen_sandbox.h"
#include "terminal/userstore/sise_data.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace {

constexpr int kCodes = 50;
constexpr int kRecordsPerBatch = 1000;

std::string Code(int i) { return winport::Format("101S%04d", 3000 + i); }

sim::Quote QuoteOf(double base) {
  sim::Quote quote{"bench", winport::Format("%.2f", base), {}, {}};
  for (std::size_t i = 0; i < 5; ++i) {
    quote.offers[i] = winport::Format("%.2f", base + 0.05 * static_cast<double>(i + 1));
    quote.bids[i] = winport::Format("%.2f", base - 0.05 * static_cast<double>(i + 1));
  }
  return quote;
}

// The screen started in a sandbox, its cache holding 50 codes that the
// snapshot reply subscribed.
class QuotePath {
 public:
  QuotePath() {
    for (int i = 0; i < kCodes; ++i) quotes_->SetQuote(Code(i), QuoteOf(250.0 + i));
    server_.SetHandler(sim::kQuoteTrCode, quotes_->Handler());
    view_ = screen_.view();
    if (!view_) return;
    for (int i = 0; i < kCodes; ++i) cache().AddSiseData(Code(i));
    view_->RequestAllQuotes();
    subscribed_ = winport::PumpUntil([] { return !cache().GetSiseData(Code(kCodes - 1), 10).empty(); }, 10000);
  }

  bool ready() const { return view_ != nullptr && subscribed_; }

  // Pushes a batch of current prices and price groups, the codes in turn,
  // and handles them until the batch's last record is in the cache.
  bool PushBatch() {
    ++batch_;
    for (int i = 0; i < kRecordsPerBatch; ++i) {
      const int code = i % kCodes;
      const double base = 250.0 + code + batch_ * 0.01;
      server_.Push(sim::QuotePush(i % 2 == 0 ? 'K' : 'L', Code(code), QuoteOf(base)));
    }
    const std::string last = Code((kRecordsPerBatch - 1) % kCodes);
    const std::string expected =
        winport::Format("%.2f", 250.0 + (kRecordsPerBatch - 1) % kCodes + batch_ * 0.01 + 0.05);
    return winport::PumpUntil([&] { return cache().GetSiseData(last, 1) == expected; }, 10000);
  }

 private:
  static terminal::CSiseDataManager& cache() { return terminal::CSiseDataManager::Instance(); }

  sim::TradingServer server_;
  std::shared_ptr<sim::QuoteDesk> quotes_ = sim::QuoteDesk::Create();
  tradepilot_bench::ScreenSandbox screen_{server_};
  tradepilot::TradepilotView* view_ = nullptr;
  bool subscribed_ = false;
  int batch_ = 0;
};

void BM_QuoteRecordsOverTheSocket50Codes(benchmark::State& state) {
  QuotePath path;
  if (!path.ready()) {
    state.SkipWithError("the screen did not start or its quotes were not subscribed");
    return;
  }
  for (auto _ : state) {
    if (!path.PushBatch()) {
      state.SkipWithError("a batch did not arrive");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecordsPerBatch);
}
BENCHMARK(BM_QuoteRecordsOverTheSocket50Codes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuoteRecordIntoTheCache50Codes(benchmark::State& state) {
  terminal::CSiseDataManager& cache = terminal::CSiseDataManager::Instance();
  std::vector<std::string> codes;
  for (int i = 0; i < kCodes; ++i) {
    codes.push_back(Code(i));
    cache.AddSiseData(codes.back());
  }
  std::vector<std::string> book(40, "+0256.10");
  const std::vector<std::string> current{"", "+0256.15"};
  std::size_t n = 0;
  for (auto _ : state) {
    const std::string& code = codes[n % codes.size()];
    benchmark::DoNotOptimize(tradepilot::ApplyQuoteRecord(n % 2 == 0 ? 'K' : 'L', code, n % 2 == 0 ? current : book));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
  cache.Clear();
}
BENCHMARK(BM_QuoteRecordIntoTheCache50Codes);

}  // namespace
