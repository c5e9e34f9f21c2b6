// The file CRC the resource lists carry, over a 256 MB tree of files (16
// folders of 16 files of 1 MB and a few bytes, so every file is padded),
// against the reference: bare zlib crc32 over the same bytes already in
// memory.  The "vs_reference" counter is the reference's time over the file
// CRC's (higher is better): above 1 the launcher reads and checks a tree
// faster than zlib alone checks it in memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "install/resource_list.h"
#include "winport/os/file.h"
#include "winport/testing/temp_sandbox.h"

namespace {

constexpr int kFolders = 16;
constexpr int kFilesPerFolder = 16;
constexpr std::size_t kFileSize = 1 << 20;

struct Tree {
  std::vector<std::string> paths;
  std::vector<std::string> contents;
};

// The reference: zlib's crc32 over bytes in memory.
std::uint32_t BareCrc32(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

Tree MakeTree() {
  Tree tree;
  for (int folder = 0; folder < kFolders; ++folder) {
    for (int file = 0; file < kFilesPerFolder; ++file) {
      std::string bytes(kFileSize + static_cast<std::size_t>(file * 37 + 1), '\0');
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + file) % 251);
      std::string path = "C:\\tree\\" + std::to_string(folder) + "\\" + std::to_string(file) + ".dat";
      if (!winport::WriteFileAtomically(path, bytes, winport::FileMode::kShared).ok()) return {};
      tree.paths.push_back(std::move(path));
      tree.contents.push_back(std::move(bytes));
    }
  }
  return tree;
}

void BM_FileCrcOfATree(benchmark::State& state) {
  winport::testing::ScopedSandbox sandbox;
  const Tree tree = MakeTree();
  if (tree.paths.empty()) {
    state.SkipWithError("no room for the tree");
    return;
  }
  std::size_t total = 0;
  for (const std::string& bytes : tree.contents) total += bytes.size();
  double file_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < tree.paths.size(); ++i) {
      benchmark::DoNotOptimize(bootline::FileCrc(tree.paths[i], tree.contents[i].size()));
    }
    const auto middle = std::chrono::steady_clock::now();
    for (const std::string& bytes : tree.contents) benchmark::DoNotOptimize(BareCrc32(bytes));
    const auto end = std::chrono::steady_clock::now();
    file_seconds += std::chrono::duration<double>(middle - start).count();
    bare_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
  state.counters["bare_crc32_ms"] = bare_seconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["vs_reference"] = file_seconds > 0 ? bare_seconds / file_seconds : 0;
}
BENCHMARK(BM_FileCrcOfATree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
