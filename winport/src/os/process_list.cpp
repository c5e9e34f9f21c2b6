#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "os/program_search.h"
#include "winport/base/text.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/os/process.h"

namespace winport {

namespace {

namespace fs = std::filesystem;
using internal::BaseName;
using internal::EndsWithNoCase;

bool SameProgramName(std::string_view a, std::string_view b) {
  const auto stem = [](std::string_view name) {
    return EndsWithNoCase(name, ".exe") ? name.substr(0, name.size() - 4) : name;
  };
  return !stem(a).empty() && EqualsNoCase(stem(a), stem(b));
}

// The arguments of a process that runs a program.  One caught just after its
// start has its program but not yet its arguments and environment: the
// kernel lets the starter go on before it lays them out.  They are read again
// until they are there (a program with none at all is read a bounded number
// of times).
std::string ArgumentsOf(const fs::path& proc_entry) {
  constexpr int kTries = 10000;
  for (int tries = 0;; ++tries) {
    FileResult<std::string> cmdline = GetFileSystem().ReadWholeFile(proc_entry / "cmdline", FileMode::kShared);
    if (!cmdline.ok()) return std::string();  // it has ended
    if (!cmdline->empty() || tries == kTries) return *std::move(cmdline);
    std::this_thread::yield();
  }
}

// The executable's file name and argv[0]'s file name of a process.
std::pair<std::string, std::string> ProgramNamesOf(const fs::path& proc_entry) {
  std::error_code error;
  std::string exe = fs::read_symlink(proc_entry / "exe", error).filename().string();
  if (exe.empty()) return {};  // a kernel thread or an ended process
  constexpr std::string_view kDeleted = " (deleted)";
  if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
  const std::string cmdline = ArgumentsOf(proc_entry);
  return {exe, std::string(BaseName(cmdline.c_str()))};
}

// The sandbox a process lives in: its WINPORT_ROOT, else the default root.
fs::path SandboxOfProcess(const fs::path& proc_entry) {
  const std::string environment = GetFileSystem().ReadWholeFile(proc_entry / "environ", FileMode::kShared).value_or("");
  constexpr std::string_view kRoot = "WINPORT_ROOT=";
  for (std::size_t start = 0; start < environment.size();) {
    std::size_t end = environment.find('\0', start);
    if (end == std::string::npos) end = environment.size();
    const std::string_view entry(environment.data() + start, end - start);
    if (entry.starts_with(kRoot) && entry.size() > kRoot.size()) return fs::path(entry.substr(kRoot.size()));
    start = end + 1;
  }
  return DefaultSandboxRoot();
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

}  // namespace

std::vector<ProcessId> FindProcessesByName(std::string_view exe_name) {
  const std::string host_name = utf8(exe_name);
  const fs::path sandbox = SandboxRoot();
  const std::string self = std::to_string(::getpid());
  std::vector<ProcessId> found;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string id = it->path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat info {};
    if (::stat(it->path().c_str(), &info) != 0 || info.st_uid != ::geteuid()) continue;
    const auto [exe, argv0] = ProgramNamesOf(it->path());
    if (!SameProgramName(host_name, exe) && !SameProgramName(exe_name, argv0)) continue;
    if (id != self && !SameFolder(SandboxOfProcess(it->path()), sandbox)) continue;
    found.push_back(static_cast<ProcessId>(std::stol(id)));
  }
  return found;
}

}  // namespace winport
