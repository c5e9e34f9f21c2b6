// Window messages to another program of the sandbox: a SendMessage round
// trip, and WM_COPYDATA throughput by block size.  The other program is
// winport_child (built with winport's integration tests) in a temporary
// sandbox.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "winport/os/clock.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/ui/window.h"

namespace {

using namespace winport;

HWND g_child = 0;

void BM_SendRoundTrip(benchmark::State& state) {
  const UINT add = RegisterWindowMessage("CHILD_ADD");
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(g_child, add, 1, 2));
}
BENCHMARK(BM_SendRoundTrip);

void BM_CopyData(benchmark::State& state) {
  const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  COPYDATASTRUCT block;
  block.dwData = 1;
  block.cbData = static_cast<DWORD>(bytes.size());
  block.lpData = bytes.data();
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(g_child, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopyData)->Arg(64)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

// Starts the child's window and returns it with the child's id.
std::optional<std::pair<ProcessId, HWND>> StartChild() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  ::fcntl(fds[1], F_SETFD, 0);  // the child inherits the write end
  ProcessOptions options;
  options.command_line = "winport_child window Bench Bench /dev/fd/" + std::to_string(fds[1]);
  const std::optional<ProcessId> pid = StartProcess(options);
  ::close(fds[1]);
  std::string line;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  ::close(fds[0]);
  if (!pid || line.empty()) return std::nullopt;
  return std::pair{*pid, static_cast<HWND>(std::stoul(line))};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string root = (std::filesystem::temp_directory_path() / "winport-bench.XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) return 1;
  SetSandboxRoot(root);
  int status = 1;
  if (ShareWindowsInSandbox()) {
    if (const auto child = StartChild()) {
      g_child = child->second;
      benchmark::RunSpecifiedBenchmarks();
      PostMessage(g_child, WM_CLOSE);
      WaitForProcess(child->first, INFINITE);
      status = 0;
    } else {
      std::fprintf(stderr, "cross_process_bench: winport_child did not start\n");
    }
    StopSharingWindows();
  }
  std::error_code error;
  std::filesystem::remove_all(root, error);
  benchmark::Shutdown();
  return status;
}
