// How long the feed takes for one record checked and delivered to ten
// subscribed windows, and to build the refresh text for 5,000 codes.
//
// The delivery reports "us_per_op", the microseconds of one record, and
// "vs_reference": the time of copying the bytes the record delivers (ten
// blocks of 2152 bytes) with memcpy, over the feed's time, both measured in
// the same run (higher is better).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "delivered_copy.h"
#include "delivery_block.h"
#include "layout_parser.h"
#include "record_check.h"
#include "request_sender.h"
#include "subscription_table.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace {

constexpr char kLayout[] =
    "BEGIN_DATA_MAP\nS01,Stock quote\nKEY_BEGIN\ncode,CODE,char,6\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,char,6\nprice,PRICE,num,6\nvolume,VOLUME,num,88\nDATA_END\nEND_DATA_MAP\n";

// A component window that takes its blocks and does nothing with them.
class Receiver : public winport::Window {
 public:
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message == winport::WM_COPYDATA) ++blocks;
    return Window::WindowProc(message, wParam, lParam);
  }
  long blocks = 0;
};

struct Feed {
  Feed() : layout(pulo::ParseLayout(kLayout)), sender(flags), table(layout.root, sender, flags) {}
  pulo::TraceFlags flags;
  pulo::Layout layout;
  pulo::RequestSender sender;
  pulo::SubscriptionTable table;
};

constexpr int kWindows = 10;
// Records per timed round, so reading the clock costs little beside them.
constexpr int kRecordsPerRound = 64;

void BM_CheckAndDeliverToTenSubscribers(benchmark::State& state) {
  Feed feed;
  std::vector<std::unique_ptr<Receiver>> receivers;
  for (int i = 0; i < kWindows; ++i) {
    receivers.push_back(std::make_unique<Receiver>());
    receivers.back()->Create("Receiver", "", 0, winport::RECT{});
    // Half take the whole record, half one field.
    feed.table.Advise(receivers.back()->hwnd(), i, "S01", i % 2 ? "*" : "PRICE", "005930");
  }
  std::string data = "005930060000";
  data.resize(100, '1');
  const std::string record = "0103S01" + data;
  std::vector<char> block(pulo::kDeliveryBlockSize, '\0');
  std::vector<char> received(block.size() * kWindows);
  double feed_seconds = 0;
  double reference_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRecordsPerRound; ++i) {
      benchmark::DoNotOptimize(pulo::CheckRecord(feed.layout.root, feed.table, feed.flags, 0, record));
    }
    const auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kRecordsPerRound; ++i) {
      pulo_bench::CopyDelivered(block, received, kWindows);
      benchmark::ClobberMemory();
    }
    const auto end = std::chrono::steady_clock::now();
    const double round = std::chrono::duration<double>(middle - start).count();
    feed_seconds += round;
    reference_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(round / kRecordsPerRound);
  }
  const double records = static_cast<double>(state.iterations()) * kRecordsPerRound;
  state.counters["us_per_op"] = feed_seconds / records * 1e6;
  state.counters["vs_reference"] = feed_seconds > 0 ? reference_seconds / feed_seconds : 0;
  for (auto& receiver : receivers) winport::DestroyWindow(receiver->hwnd());
}
// The reported time is the time of one record.
BENCHMARK(BM_CheckAndDeliverToTenSubscribers)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RefreshTextFor5000Codes(benchmark::State& state) {
  Feed feed;
  std::string list;
  for (int i = 0; i < 5000; ++i) list += (i ? "," : "") + winport::ZeroFill(i, 6);
  feed.table.Advise(0x101, 1, "S01", "PRICE", list);
  for (auto _ : state) benchmark::DoNotOptimize(feed.table.RefreshList());
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_RefreshTextFor5000Codes);

}  // namespace
