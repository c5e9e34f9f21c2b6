/*
 * Starts host programs for Windows command lines, waits for them and kills them. StartProcess and
 * StartHostProgram each find an executable and meet in StartWatched, which builds the environment,
 * spawns the program and passes its id to WatchChild. That enters the child in a table guarded by
 * one mutex and leaves a detached thread to reap it; the thread stores the exit code and wakes
 * WaitForProcess. TerminateProcess notes its exit code in the same table, where the reaping thread
 * picks it up.
 */
#include "winport/os/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "os/command_line.h"
#include "os/program_search.h"
#include "winport/os/clock.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/os/retry_on_interrupt.h"

extern char** environ;

namespace winport {

namespace {

namespace fs = std::filesystem;
using internal::BaseName;
using internal::CurrentFolder;
using internal::FindFile;
using internal::FindOnSearchPath;
using internal::ProgramFolder;
using internal::ProgramNames;

// What WinExec returns for a started program: any value above 31 means success.
constexpr UINT kWinExecStarted = 33;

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
  // Never freed, because detached watcher threads may still use the table while the process is
  // ending.
  static ChildTable* table = new ChildTable;
  return *table;
}

// Reaps `pid` on a thread of its own as soon as it ends, which keeps its
// exit code and wakes every wait for it.  False if no thread could be made.
bool WatchChild(ProcessId pid) {
  ChildTable& table = Children();
  {
    std::lock_guard lock(table.condition->mutex());
    // The entry must exist before the caller learns the id, or WaitForProcess would take the child
    // for an unknown one. Assigning also wipes what an earlier child with the same id left behind.
    table.children[pid] = {};
  }
  try {
    std::thread([pid, &table] {
      // Should someone else reap the program first (SIGCHLD ignored), its
      // exit code is lost and 0 is reported.
      int status = 0;
      RetryOnInterrupt([&] { return ::waitpid(pid, &status, 0); });
      std::lock_guard lock(table.condition->mutex());
      ChildTable::Child& child = table.children[pid];
      // A death by signal gives 128 plus the signal number, so SIGTERM (15) gives 143, unless
      // TerminateProcess left a code. A program that exits by itself before the kill lands keeps
      // its own code.
      child.exit_code = WIFSIGNALED(status) ? child.terminate_code.value_or(128 + WTERMSIG(status))
                                            : WEXITSTATUS(status);
      table.condition->NotifyAll();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::lock_guard lock(table.condition->mutex());
    // No thread will ever fill in this entry, so a later wait for the id must not find it.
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
  // When no folder was asked for, a current directory missing on the host is no failure; the empty
  // path makes Spawn skip the folder change.
  if (windows_folder.empty()) return fs::path();
  return std::nullopt;
}

// Copies this process's environment and then sets WINPORT_ROOT to an absolute path, since a
// relative one would mean another place in a child started elsewhere. The overrides come last, so
// they can replace even that.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  const auto set = [&](const std::string& name, const std::string& value) {
    // The '=' is compared too: setting PATH removes "PATH=/bin" but keeps "PATHEXT=.exe".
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

// The pointers lead into the strings of `texts`, which must outlive the list and stay unchanged.
// The null at the end is how posix_spawn finds the end of argv and envp.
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
  // Without these flags posix_spawn would ignore the mask and the default set given above.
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

// Folds the spawn errors into three Windows codes, of which WinExec hands on the first two.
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

std::nullopt_t Failed(LONG* error, LONG code) {
  if (error != nullptr) *error = code;
  return std::nullopt;
}

// Starts `program` in `folder` with this program's environment and the
// sandbox root, and watches it for its exit code.
std::optional<ProcessId> StartWatched(const fs::path& program, const fs::path& folder, std::vector<std::string>& args,
                                      const std::vector<std::pair<std::string, std::string>>& overrides,
                                      LONG* error) {
  std::vector<std::string> environment = ChildEnvironment(overrides);
  ProcessId pid = 0;
  if (const int spawn_error = Spawn(program, folder, args, environment, &pid); spawn_error != 0) {
    return Failed(error, SpawnError(spawn_error));
  }
  if (!WatchChild(pid)) return Failed(error, ERROR_INVALID_PARAMETER);
  return pid;
}

}  // namespace

// Takes the first candidate without looking for a file, so StartProcess, which tries each one on
// disk, may settle on a different split of the same line.
std::vector<std::string> CommandLineToArgv(std::string_view command_line) {
  const std::vector<internal::ProgramToken> tokens = internal::ProgramTokens(command_line);
  if (tokens.empty()) return {};
  std::vector<std::string> args = internal::ParseArguments(tokens.front().rest);
  args.insert(args.begin(), std::string(tokens.front().program));
  return args;
}

std::optional<ProcessId> StartProcess(const ProcessOptions& options, LONG* error) {
  const std::vector<fs::path> bare_folders = {CurrentFolder(), ProgramFolder()};
  std::optional<fs::path> program;
  internal::ProgramToken token;
  // The first candidate with a file behind it wins, and its own `rest` supplies the arguments.
  for (const internal::ProgramToken& candidate : internal::ProgramTokens(options.command_line)) {
    program = FindFile(candidate.program, ProgramNames, bare_folders);
    if (program) {
      token = candidate;
      break;
    }
  }
  if (!program) return Failed(error, ERROR_FILE_NOT_FOUND);
  const std::optional<fs::path> folder = StartFolder(options.current_directory);
  if (!folder) return Failed(error, ERROR_DIRECTORY);

  std::vector<std::string> args = internal::ParseArguments(token.rest);
  // argv[0] is the file name as the command line wrote it: "C:\Tools\Edit.exe" gives "Edit.exe"
  // even if the host file is called "edit".
  args.insert(args.begin(), std::string(BaseName(token.program)));
  return StartWatched(*program, *folder, args, options.environment_overrides, error);
}

std::optional<ProcessId> StartHostProgram(std::string_view program, const std::vector<std::string>& arguments,
                                          LONG* error) {
  const std::optional<fs::path> found = FindOnSearchPath(program);
  if (!found) return Failed(error, ERROR_FILE_NOT_FOUND);
  std::vector<std::string> args = {std::string(program)};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return StartWatched(*found, fs::path(), args, {}, error);
}

UINT WinExec(const char* command_line, UINT /*show*/) {
  ProcessOptions options;
  options.command_line = command_line != nullptr ? command_line : "";
  LONG error = 0;
  if (StartProcess(options, &error)) return kWinExecStarted;
  // Other codes must not get out: ERROR_INVALID_PARAMETER is 87 on Windows, which is above 31 and
  // would read as success.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_ACCESS_DENIED ? static_cast<UINT>(error)
                                                                       : 0;
}

// Returns nothing both for an id that was not started here and when the time runs out first. The
// code stays in the table after a wait, so a later wait can return it again.
std::optional<int> WaitForProcess(ProcessId pid, DWORD timeout_ms) {
  const std::int64_t deadline = DeadlineAfter(timeout_ms);
  ChildTable& table = Children();
  std::unique_lock lock(table.condition->mutex());
  // Has to come before `ended`, whose operator[] would add an entry for an unknown id.
  if (!table.children.contains(pid)) return std::nullopt;
  const auto ended = [&] { return table.children[pid].exit_code.has_value(); };
  if (!table.condition->WaitUntil(lock, deadline, ended)) return std::nullopt;
  return table.children[pid].exit_code;
}

bool TerminateProcess(ProcessId pid, UINT exit_code) {
  if (pid <= 0) return false;  // kill() would take these as process groups
  ChildTable& table = Children();
  // Held across kill(), so the watcher cannot store an exit code before the terminate code is in
  // place. An id missing from the table is still signalled.
  std::lock_guard lock(table.condition->mutex());
  const auto child = table.children.find(pid);
  if (child != table.children.end()) {
    if (child->second.exit_code) return false;
    child->second.terminate_code = static_cast<int>(exit_code);
  }
  if (::kill(pid, SIGKILL) == 0) return true;
  // Nothing was killed, so a later death by some other signal must not report this code.
  if (child != table.children.end()) child->second.terminate_code.reset();
  return false;
}

ProcessId GetCurrentProcessId() { return ::getpid(); }

}  // namespace winport
