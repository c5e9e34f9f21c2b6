#include "winport/os/process.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "winport/os/clock.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

extern char** environ;

namespace winport {

namespace {

namespace fs = std::filesystem;

// What WinExec returns for a started program: any value above 31 means success.
constexpr UINT kWinExecStarted = 33;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// CP949 trail bytes are never a separator, so a byte-wise search is safe.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsBareName(std::string_view name) {
  return name.find_first_of("\\/:") == std::string_view::npos;
}

// ---- Command lines ----

// The arguments after the program, by the quoting rules in process.h.
std::vector<std::string> ParseArguments(std::string_view rest) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    if (i == rest.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < rest.size() && (quoted || !IsBlank(rest[i]))) {
      if (rest[i] == '\\') {
        const std::size_t end = std::min(rest.find_first_not_of('\\', i), rest.size());
        const std::size_t slashes = end - i;
        i = end;
        if (i < rest.size() && rest[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (rest[i] == '"') {
        if (quoted && i + 1 < rest.size() && rest[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += rest[i++];
      }
    }
    args.push_back(std::move(arg));
  }
}

struct ProgramToken {
  std::string_view program;
  std::string_view rest;  // the arguments after it
};

// The ways a command line can name its program, shortest first.  A quoted
// program is the one way; an unquoted one may run up to any blank, because
// the original platform accepted unquoted paths with spaces.
std::vector<ProgramToken> ProgramTokens(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return {};
  if (line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return {{line.substr(1), {}}};
    return {{line.substr(1, close - 1), line.substr(close + 1)}};
  }
  std::vector<ProgramToken> tokens;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || (IsBlank(line[i]) && !IsBlank(line[i - 1]))) {
      tokens.push_back({line.substr(0, i), line.substr(i)});
    }
  }
  return tokens;
}

// ---- Finding programs and libraries ----

// The entry of `folder` named `name` whatever its case that is a file; an
// exact match wins, then the smallest name, so the choice is stable.
std::optional<fs::path> FindFileInFolder(const fs::path& folder, const std::string& name) {
  const std::optional<std::string> entry = FindEntryIgnoringCase(folder, name);
  std::error_code error;
  if (!entry || !fs::is_regular_file(folder / *entry, error)) return std::nullopt;
  return folder / *entry;
}

// Host names a program's Windows file name may have: "X.exe" may be "X" on
// the host, and a name without extension may be "X.exe".
std::vector<std::string> ProgramNames(const std::string& name) {
  if (EndsWithNoCase(name, ".exe")) return {name, name.substr(0, name.size() - 4)};
  if (name.find('.') == std::string::npos) return {name, name + ".exe"};
  return {name};
}

// Host names of a library's Windows file name: "X.dll" may be "libX.so" or
// "X.so"; a name with another extension ("libz.so.1") is taken as it is.
std::vector<std::string> LibraryNames(const std::string& name) {
  std::string stem = name;
  std::vector<std::string> names = {name};
  if (EndsWithNoCase(name, ".dll")) {
    stem.resize(name.size() - 4);
  } else if (name.find('.') == std::string::npos) {
    names.push_back(name + ".dll");
  } else {
    return names;
  }
  names.push_back("lib" + stem + ".so");
  names.push_back(stem + ".so");
  return names;
}

fs::path ProgramFolder() { return fs::path(GetModuleFileName()).parent_path(); }

fs::path CurrentFolder() { return MapPath(GetCurrentDirectory()); }

// The host file a Windows name stands for: a path is mapped and looked for in
// its folder, a bare name in each of `bare_folders` in turn.
std::optional<fs::path> FindFile(std::string_view windows_name,
                                 std::vector<std::string> (*host_names)(const std::string&),
                                 const std::vector<fs::path>& bare_folders) {
  std::vector<fs::path> folders = bare_folders;
  std::string name = utf8(windows_name);
  if (!IsBareName(windows_name)) {
    const fs::path mapped = MapPath(windows_name);
    folders = {mapped.parent_path()};
    name = mapped.filename().string();
  }
  if (name.empty()) return std::nullopt;
  for (const fs::path& folder : folders) {
    for (const std::string& host_name : host_names(name)) {
      if (auto found = FindFileInFolder(folder, host_name)) return fs::absolute(*found);
    }
  }
  return std::nullopt;
}

// ---- Children ----

// Every program started here, by id, until this process ends.
struct ChildTable {
  struct Child {
    std::optional<int> exit_code;       // set once the program has ended
    std::optional<int> terminate_code;  // set by TerminateProcess
  };
  std::shared_ptr<ClockCondition> condition = ClockCondition::Create();
  std::unordered_map<ProcessId, Child> children;  // guarded by condition->mutex()
};

ChildTable& Children() {
  static ChildTable* table = new ChildTable;
  return *table;
}

// Reaps `pid` on a thread of its own as soon as it ends, which keeps its
// exit code and wakes every wait for it.  False if no thread could be made.
bool WatchChild(ProcessId pid) {
  ChildTable& table = Children();
  {
    std::lock_guard lock(table.condition->mutex());
    table.children[pid] = {};
  }
  try {
    std::thread([pid, &table] {
      // Should someone else reap the program first (SIGCHLD ignored), its
      // exit code is lost and 0 is reported.
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      std::lock_guard lock(table.condition->mutex());
      ChildTable::Child& child = table.children[pid];
      child.exit_code = WIFSIGNALED(status) ? child.terminate_code.value_or(128 + WTERMSIG(status))
                                            : WEXITSTATUS(status);
      table.condition->NotifyAll();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::lock_guard lock(table.condition->mutex());
    table.children.erase(pid);
    return false;
  }
}

// The host folder a program starts in; nothing when `windows_folder` names
// no folder.  An empty path keeps this process's working folder.
std::optional<fs::path> StartFolder(const std::string& windows_folder) {
  std::error_code error;
  const fs::path mapped = MapPath(windows_folder.empty() ? GetCurrentDirectory() : windows_folder);
  if (fs::is_directory(mapped, error)) return fs::absolute(mapped, error);
  if (windows_folder.empty()) return fs::path();
  return std::nullopt;
}

std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  const auto set = [&](const std::string& name, const std::string& value) {
    std::erase_if(environment, [&](const std::string& entry) {
      return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
             entry[name.size()] == '=';
    });
    environment.push_back(name + "=" + value);
  };
  std::error_code error;
  set("WINPORT_ROOT", fs::absolute(SandboxRoot(), error).string());
  for (const auto& [name, value] : overrides) set(name, value);
  return environment;
}

std::vector<char*> PointerList(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `program` with a clean signal state: blocked or ignored signals of
// this process (a socket layer ignores SIGPIPE) are not the program's
// business.  Returns 0 and sets `*pid`, or returns the error number.
int Spawn(const fs::path& program, const fs::path& folder, std::vector<std::string>& args,
          std::vector<std::string>& environment, ProcessId* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int result = folder.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (result == 0) {
    const std::vector<char*> argv = PointerList(args);
    const std::vector<char*> envp = PointerList(environment);
    result = posix_spawn(pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

LONG SpawnError(int error_number) {
  switch (error_number) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// ---- Finding processes ----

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

thread_local std::string last_load_error;

}  // namespace

std::vector<std::string> CommandLineToArgv(std::string_view command_line) {
  const std::vector<ProgramToken> tokens = ProgramTokens(command_line);
  if (tokens.empty()) return {};
  std::vector<std::string> args = ParseArguments(tokens.front().rest);
  args.insert(args.begin(), std::string(tokens.front().program));
  return args;
}

std::optional<ProcessId> StartProcess(const ProcessOptions& options, LONG* error) {
  const auto fail = [error](LONG code) {
    if (error != nullptr) *error = code;
    return std::nullopt;
  };
  const std::vector<fs::path> bare_folders = {CurrentFolder(), ProgramFolder()};
  std::optional<fs::path> program;
  ProgramToken token;
  for (const ProgramToken& candidate : ProgramTokens(options.command_line)) {
    program = FindFile(candidate.program, ProgramNames, bare_folders);
    if (program) {
      token = candidate;
      break;
    }
  }
  if (!program) return fail(ERROR_FILE_NOT_FOUND);
  const std::optional<fs::path> folder = StartFolder(options.current_directory);
  if (!folder) return fail(ERROR_DIRECTORY);

  std::vector<std::string> args = ParseArguments(token.rest);
  args.insert(args.begin(), std::string(BaseName(token.program)));
  std::vector<std::string> environment = ChildEnvironment(options.environment_overrides);
  ProcessId pid = 0;
  if (const int spawn_error = Spawn(*program, *folder, args, environment, &pid); spawn_error != 0) {
    return fail(SpawnError(spawn_error));
  }
  if (!WatchChild(pid)) return fail(ERROR_INVALID_PARAMETER);
  return pid;
}

UINT WinExec(const char* command_line, UINT /*show*/) {
  ProcessOptions options;
  options.command_line = command_line != nullptr ? command_line : "";
  LONG error = 0;
  if (StartProcess(options, &error)) return kWinExecStarted;
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_ACCESS_DENIED ? static_cast<UINT>(error)
                                                                       : 0;
}

std::optional<int> WaitForProcess(ProcessId pid, DWORD timeout_ms) {
  const std::int64_t deadline = DeadlineAfter(timeout_ms);
  ChildTable& table = Children();
  std::unique_lock lock(table.condition->mutex());
  if (!table.children.contains(pid)) return std::nullopt;
  const auto ended = [&] { return table.children[pid].exit_code.has_value(); };
  if (!table.condition->WaitUntil(lock, deadline, ended)) return std::nullopt;
  return table.children[pid].exit_code;
}

bool TerminateProcess(ProcessId pid, UINT exit_code) {
  if (pid <= 0) return false;  // kill() would take these as process groups
  ChildTable& table = Children();
  std::lock_guard lock(table.condition->mutex());
  const auto child = table.children.find(pid);
  if (child != table.children.end()) {
    if (child->second.exit_code) return false;
    child->second.terminate_code = static_cast<int>(exit_code);
  }
  if (::kill(pid, SIGKILL) == 0) return true;
  if (child != table.children.end()) child->second.terminate_code.reset();
  return false;
}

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

ProcessId GetCurrentProcessId() { return ::getpid(); }

std::string GetModuleFileName() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).string();
}

HMODULE LoadLibrary(const char* path) {
  const std::string_view name = path != nullptr ? path : "";
  std::error_code error;
  std::string target;
  if (name.empty()) {
    last_load_error = "no library named";
    return nullptr;
  }
  if (name.starts_with('/') && fs::is_regular_file(name, error)) {
    target = name;
  } else if (auto found = FindFile(name, LibraryNames, {ProgramFolder(), CurrentFolder()})) {
    target = found->string();
  } else if (IsBareName(name)) {
    target = name;  // left to the system's library search
  } else {
    last_load_error = std::string(name) + ": no such library";
    return nullptr;
  }
  void* handle = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    last_load_error = reason != nullptr ? reason : target + ": cannot be loaded";
  }
  return static_cast<HMODULE>(handle);
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) {
    last_load_error = "no module or no name";
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(static_cast<void*>(module), name);
  if (symbol == nullptr) {
    const char* reason = ::dlerror();
    last_load_error = reason != nullptr ? reason : std::string(name) + ": not found";
  }
  return symbol;
}

BOOL FreeLibrary(HMODULE module) {
  return module != nullptr && ::dlclose(static_cast<void*>(module)) == 0 ? TRUE : FALSE;
}

std::string LastLoadError() { return last_load_error; }

}  // namespace winport
