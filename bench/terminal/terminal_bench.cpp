// Throughput of the daily log's buffered sink and of the ready-order queue's
// post, batch and release cycle.  Run by hand: speed belongs here, not in tests.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "terminal/linkboard/linkboard.h"
#include "terminal/logbook/logbook.h"
#include "terminal/userstore/ready_order.h"
#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace {

namespace fs = std::filesystem;

// A sandbox root of its own for the run, removed afterwards.
class Sandbox {
 public:
  Sandbox() {
    std::string folder = (fs::temp_directory_path() / "terminal_bench.XXXXXX").string();
    if (::mkdtemp(folder.data())) root_ = folder;
    winport::SetSandboxRoot(root_);
    terminal::SetRunTimePath("C:\\Terminal");
  }
  ~Sandbox() {
    std::error_code error;
    fs::remove_all(root_, error);
  }

 private:
  fs::path root_;
};

void BM_LogLines(benchmark::State& state) {
  Sandbox sandbox;
  terminal::FCreateDailyFile("C:\\Terminal\\user\\log\\", "%s", "bench");
  int line = 0;
  for (auto _ : state) {
    terminal::FSetFileNameAndLine("Bench", ++line);
    terminal::FWriteLogToFile("CommRQOrder [%d], id :[%s] code :[%s] price :[%s]", line, "007", "101W3000", "250.10");
  }
  terminal::FFlushLog();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLines);

// A line as the screen's TP_LOG writes it: a site made once from its source,
// line and UTF-8 format converted to CP949, then one call with the arguments.
void BM_ScreenLogLines(benchmark::State& state) {
  Sandbox sandbox;
  terminal::FCreateDailyFile("C:\\Terminal\\user\\log\\", "%s", "bench");
  static constexpr char8_t kFormat[] = u8"주문 전송 계좌:[%s] 종목:[%s] 수량:[%d] 가격:[%s] 번호:[%ld]";
  static const terminal::LogSite site("order_control", 120, winport::cp949(kFormat));
  // The screen logs fields of its records: texts whose length is read each line.
  const std::string account = "00712345", code = "101W3000", price = "250.10";
  int quantity = 0;
  for (auto _ : state) {
    terminal::WriteLog(site, kFormat, account.c_str(), code.c_str(), ++quantity, price.c_str(), 42L);
  }
  terminal::FFlushLog();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenLogLines);

void BM_ReadyQueueCycle(benchmark::State& state) {
  Sandbox sandbox;
  winport::Window window;
  window.Create("BenchWnd", "", 0, winport::RECT{});
  auto& queue = terminal::CReadyOrderInfoManager::Instance();
  const int batch = static_cast<int>(state.range(0));
  std::vector<int> keys;
  std::map<int, terminal::CReadyOrderInfo*> entries;
  for (auto _ : state) {
    for (int key = 1; key <= batch; ++key) {
      auto info = std::make_unique<terminal::CReadyOrderInfo>();
      info->m_hWnd = window.hwnd();
      info->m_Record.assign(95, ' ');
      queue.AddReadyOrder(key, std::move(info));
    }
    queue.SendReadyOrder();
    winport::PumpPending();  // the post of wParam 7
    queue.GetReadyOrderList(window.hwnd(), keys, entries);
    for (int key : keys) queue.DeleteReadyOrder(key);
    queue.SetWorking(0);
    queue.SendReadyOrder();
  }
  queue.Clear();
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ReadyQueueCycle)->Arg(1)->Arg(15);

}  // namespace
