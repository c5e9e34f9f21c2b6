// A second process for the process and shared-memory tests.
//
//   winport_child exit <code>            ends with <code>
//   winport_child sleep <ms>             sleeps (real time), then ends with 0
//   winport_child report <out> [args]    writes its current folder, every
//                                        argv entry, its WINPORT_* variables
//                                        and its current folder as winport
//                                        sees it to the host file <out>
//   winport_child shm-write <name> <text>  writes <text> and a zero byte at
//                                        the start of shared memory <name>
//   winport_child shm-read <out> <name>  writes the size of shared memory
//                                        <name> and its text up to the first
//                                        zero byte to <out>
//
// Ends with 2 for a command it does not know and 3 when the shared memory is
// not there.  <out> may be "/dev/fd/N" for a pipe the test left open.
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "winport/path.h"
#include "winport/shared_memory.h"

extern char** environ;

namespace {

int Report(const char* out, int argc, char** argv) {
  std::ofstream file(out);
  char cwd[4096] = {};
  if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  file << "cwd=" << cwd << '\n';
  for (int i = 0; i < argc; ++i) file << "arg=" << argv[i] << '\n';
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with("WINPORT_")) variables.emplace_back(*entry);
  }
  std::sort(variables.begin(), variables.end());
  for (const std::string& variable : variables) file << "env=" << variable << '\n';
  file << "folder=" << winport::GetCurrentDirectory() << '\n';
  return file.good() ? 0 : 1;
}

int SharedWrite(const char* name, std::string_view text) {
  auto memory = winport::SharedMemory::Open(name);
  if (!memory) return 3;
  const std::size_t n = std::min(text.size(), memory->size() - 1);
  std::memcpy(memory->data(), text.data(), n);
  static_cast<char*>(memory->data())[n] = '\0';
  return 0;
}

int SharedRead(const char* out, const char* name) {
  auto memory = winport::SharedMemory::Open(name);
  if (!memory) return 3;
  const char* bytes = static_cast<const char*>(memory->data());
  std::ofstream file(out);
  file << "size=" << memory->size() << '\n'
       << "text=" << std::string(bytes, strnlen(bytes, memory->size())) << '\n';
  return file.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "exit" && argc == 3) return std::atoi(argv[2]);
  if (command == "sleep" && argc == 3) {
    // A test that dies early must not leave this process behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
    return 0;
  }
  if (command == "report" && argc >= 3) return Report(argv[2], argc, argv);
  if (command == "shm-write" && argc == 4) return SharedWrite(argv[2], argv[3]);
  if (command == "shm-read" && argc == 4) return SharedRead(argv[2], argv[3]);
  return 2;
}
