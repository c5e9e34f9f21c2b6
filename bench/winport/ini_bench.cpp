// Cost of one profile lookup on a 200-line file.  Every lookup reads and
// parses the file afresh, so this is the price a screen pays per setting it
// reads at start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace {

// A sandbox with C:\bench.ini: 20 sections of a header, a comment, 8 keys and
// a blank line.
class ProfileSandbox {
 public:
  ProfileSandbox() {
    std::string folder = (std::filesystem::temp_directory_path() / "ini_bench.XXXXXX").string();
    root_ = ::mkdtemp(folder.data());
    winport::SetSandboxRoot(root_);
    std::filesystem::create_directories(root_ / "C");
    std::ofstream out(root_ / "C" / "bench.ini", std::ios::binary);
    for (int section = 0; section < 20; ++section) {
      out << winport::Format("[Section%02d]\r\n; settings of part %d\r\n", section, section);
      for (int key = 0; key < 8; ++key) {
        out << winport::Format("Key%d = \"value %d.%d\"\r\n", key, section, key);
      }
      out << "\r\n";
    }
  }
  ~ProfileSandbox() { std::filesystem::remove_all(root_); }

 private:
  std::filesystem::path root_;
};

void BM_GetPrivateProfileString(benchmark::State& state, const char* section, const char* key) {
  const ProfileSandbox sandbox;
  char buffer[256];
  for (auto _ : state) {
    const winport::DWORD n = winport::GetPrivateProfileString(section, key, "none", buffer,
                                                              sizeof buffer, "C:\\bench.ini");
    benchmark::DoNotOptimize(n);
  }
}

BENCHMARK_CAPTURE(BM_GetPrivateProfileString, first_key, "Section00", "Key0");
BENCHMARK_CAPTURE(BM_GetPrivateProfileString, last_key, "SECTION19", "key7");
BENCHMARK_CAPTURE(BM_GetPrivateProfileString, missing_key, "Section19", "Absent");

}  // namespace
