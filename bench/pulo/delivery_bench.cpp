// How long the feed takes for one record checked and delivered to ten
// subscribed windows, and to build the refresh text for 5,000 codes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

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

void BM_CheckAndDeliverToTenSubscribers(benchmark::State& state) {
  Feed feed;
  std::vector<std::unique_ptr<Receiver>> receivers;
  for (int i = 0; i < 10; ++i) {
    receivers.push_back(std::make_unique<Receiver>());
    receivers.back()->Create("Receiver", "", 0, winport::RECT{});
    // Half take the whole record, half one field.
    feed.table.Advise(receivers.back()->hwnd(), i, "S01", i % 2 ? "*" : "PRICE", "005930");
  }
  std::string data = "005930060000";
  data.resize(100, '1');
  const std::string record = "0103S01" + data;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pulo::CheckRecord(feed.layout.root, feed.table, feed.flags, 0, record));
  }
  // The reported time is the time of one record.
  state.SetItemsProcessed(state.iterations());
  for (auto& receiver : receivers) winport::DestroyWindow(receiver->hwnd());
}
BENCHMARK(BM_CheckAndDeliverToTenSubscribers);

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
