// The GTK display driver on the benchmark program's own X server: from a
// program's start, and from loading the driver, to its first frame on the
// screen; and presenting a whole 1024 × 768 frame, until the server shows it.
// Skips every benchmark when Xvfb is missing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "winport/os/process.h"
#include "winport/base/rect.h"
#include "winport/testing/screen.h"
#include "winport/ui/display_driver.h"

namespace {

using namespace winport;
using testing::XServer;

constexpr POINT kPlace{40, 40};

// The variables GTK reads when it starts, set once before any driver loads.
XServer* Server() {
  static XServer* server = [] {
    XServer* shared = XServer::Shared();
    if (shared != nullptr) {
      ::setenv("DISPLAY", shared->display().c_str(), 1);
      ::setenv("WINPORT_DISPLAY", "gtk", 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      ::setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    }
    return shared;
  }();
  return server;
}

// A program of its own per frame: GTK's start is in the figure.
void BM_ProgramStartToFirstFrame(benchmark::State& state) {
  XServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no Xvfb");
  const std::string helper = std::filesystem::path(GetModuleFileName()).parent_path() / "display_first_frame";
  const Bitmap picture = testing::TestPicture(640, 520);
  const RECT shown{kPlace.x, kPlace.y, kPlace.x + 640, kPlace.y + 520};
  int round = 0;
  for (auto _ : state) {
    const std::string title = "first frame " + std::to_string(++round);
    auto program = testing::ChildProcess::Start({helper, title});
    if (!program) return state.SkipWithError("display_first_frame did not start");
    if (!testing::WaitUntil([&] { return server->FindWindow(title) && server->Capture(shown) == picture; })) {
      return state.SkipWithError("no frame");
    }
    state.PauseTiming();
    program->End();
    testing::WaitUntil([&] { return !server->FindWindow(title); });
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProgramStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// In a program whose GTK has started: the driver's own start and a window's first frame.
void BM_DriverLoadToFirstFrame(benchmark::State& state) {
  XServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no Xvfb");
  const Bitmap picture = testing::TestPicture(640, 520);
  for (auto _ : state) {
    std::unique_ptr<DisplayDriver> driver = LoadDisplayDriver([](DisplayEvent&&) {});
    if (driver == nullptr) return state.SkipWithError("no driver");
    if (IsRectEmpty(testing::ShowPicture(*driver, *server, 1, kPlace, picture, "load"))) {
      return state.SkipWithError("no frame");
    }
    state.PauseTiming();
    driver.reset();
    testing::WaitUntil([&] { return !server->FindWindow("load"); });
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DriverLoadToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole 1024 × 768 frame presented, until its first and last rows are on the screen.
void BM_Present1024x768(benchmark::State& state) {
  XServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no Xvfb");
  std::unique_ptr<DisplayDriver> driver = LoadDisplayDriver([](DisplayEvent&&) {});
  if (driver == nullptr) return state.SkipWithError("no driver");
  const Bitmap frames[2] = {testing::TestPicture(1024, 768), Bitmap(1024, 768, RGB(30, 60, 90))};
  const RECT shown = testing::ShowPicture(*driver, *server, 1, {0, 0}, frames[0], "present");
  if (IsRectEmpty(shown)) return state.SkipWithError("no frame");
  const RECT whole{0, 0, 1024, 768};
  const auto row = [&](int y) { return server->Capture({shown.left, shown.top + y, shown.right, shown.top + y + 1}); };
  const auto row_of = [](const Bitmap& frame, int y) {
    Bitmap out(frame.width(), 1);
    for (int x = 0; x < frame.width(); ++x) out.row(0)[x] = frame.row(y)[x];
    return out;
  };
  int next = 1;
  for (auto _ : state) {
    const Bitmap& frame = frames[next];
    driver->Present(1, frame, {&whole, 1});
    if (!testing::WaitUntil([&] { return row(767) == row_of(frame, 767) && row(0) == row_of(frame, 0); })) {
      return state.SkipWithError("frame not shown");
    }
    next ^= 1;
  }
}
BENCHMARK(BM_Present1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// The owner's side alone: copying a whole frame into the driver.
void BM_PresentCopy1024x768(benchmark::State& state) {
  XServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no Xvfb");
  std::unique_ptr<DisplayDriver> driver = LoadDisplayDriver([](DisplayEvent&&) {});
  if (driver == nullptr) return state.SkipWithError("no driver");
  const Bitmap frame = testing::TestPicture(1024, 768);
  driver->Create(1, {{0, 0, 1024, 768}, "copy"});
  const RECT whole{0, 0, 1024, 768};
  for (auto _ : state) driver->Present(1, frame, {&whole, 1});
}
BENCHMARK(BM_PresentCopy1024x768)->Unit(benchmark::kMicrosecond);

}  // namespace
