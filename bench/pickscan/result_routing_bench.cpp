// How many search results per second the client hands to 100 subscribed
// windows: decode, route by market, probe and call each window, as the
// client's read handler does for every result frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "pickscan/search_common.h"
#include "result_router.h"
#include "search_protocol.h"
#include "winport/base/bytes.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace {

// A window that only counts the results it is given.
class CountingWindow : public winport::Window {
 public:
  CountingWindow() { Create("BenchWnd", "", 0, winport::RECT{}); }
  ~CountingWindow() override { winport::DestroyWindow(hwnd()); }
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM) override {
    if (message == pickscan::UM_SEARCH_RESULT) bytes += wParam;
    return 0;
  }
  std::size_t bytes = 0;
};

// A result frame of `records` records, alternating between the two markets.
std::vector<std::uint8_t> ResultFrame(std::int32_t code, int records) {
  std::vector<std::uint8_t> frame(16 + 8 + 14 * static_cast<std::size_t>(records) + 3, 0);
  namespace le = winport::little_endian;
  le::Store16(frame, 0, pickscan::PT_SEARCH_RESULT);
  le::Store16(frame, 2, 16);
  le::Store32(frame, 4, static_cast<std::uint32_t>(frame.size()));
  le::Store32(frame, 16, static_cast<std::uint32_t>(code));
  le::Store32(frame, 20, static_cast<std::uint32_t>(records));
  for (int i = 0; i < records; ++i) frame[24 + 14 * static_cast<std::size_t>(i) + 9] = i % 2 ? '2' : '1';
  frame[frame.size() - 3] = 0xFF;
  frame[frame.size() - 2] = 0x0D;
  frame[frame.size() - 1] = 0x0A;
  return frame;
}

void BM_RouteResultTo100Windows(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<CountingWindow>> windows;
  pickscan::TVLSearchList conditions;
  constexpr char kMarkets[] = {'0', '1', '2'};
  for (int i = 0; i < 100; ++i) {
    windows.push_back(std::make_unique<CountingWindow>());
    conditions.Regist(100, windows.back()->hwnd(), kMarkets[i % 3]);
  }
  const auto frame = ResultFrame(100, records);
  pickscan::ResultRouter router;
  for (auto _ : state) {
    const auto result = pickscan::DecodeResult(frame);
    router.Route(*result, conditions, [](winport::HWND window, pickscan::Bytes data) {
      // The client's delivery: probe that the window still exists, then call it.
      if (winport::PostMessage(window, winport::WM_NULL)) {
        winport::SendMessage(window, pickscan::UM_SEARCH_RESULT, data.size(), reinterpret_cast<winport::LPARAM>(data.data()));
      }
    });
    winport::PumpPending();  // the probes, as the host's loop would take them
  }
  state.counters["results/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RouteResultTo100Windows)->Arg(1)->Arg(20)->Arg(200);

}  // namespace
