// Programs and shared libraries: starting, waiting for, finding and ending
// processes, and loading libraries where the original loaded DLLs.
//
// A command line is a Windows command line of CP949 bytes.  Its program is a
// Windows path mapped into the sandbox (MapPath), or a bare name looked for in
// the current folder and then in the folder of the running program.  Names
// compare without case, and "X.exe" also finds a host program called "X" (and
// "X" finds "X.exe").  An unquoted program path with spaces is found as the
// original platform found it: "C:\Program Files\A\b.exe -x" tries
// "C:\Program", then "C:\Program Files\A\b.exe".  The arguments follow the
// usual Windows quoting rules and reach the program as the bytes given; its
// argv[0] is the program's Windows file name (e.g. "VQRun.exe"), so it can be
// found by that name.  A started program runs in the same sandbox: it gets
// WINPORT_ROOT set to this process's SandboxRoot().
//
// Every program started here is reaped by a watcher thread as soon as it
// ends, so none is left as a zombie, and its exit code is kept for
// WaitForProcess.  A wait's time-out runs on winport's clock; the end of the
// program ends the wait whatever the clock does.
//
// All functions may be called from any thread.  LastLoadError() reports the
// calling thread's last failure of LoadLibrary or GetProcAddress.
#ifndef WINPORT_PROCESS_H_
#define WINPORT_PROCESS_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winport/base/types.h"

namespace winport {

using ProcessId = pid_t;

// The program and arguments of a command line, split as the original
// platform's C runtime split them: the program is the first token (quoted or
// not, no escapes); in arguments, 2n backslashes before a quote give n
// backslashes and the quote opens or closes a quoted part, 2n+1 give n and a
// literal quote, other backslashes are literal, and "" inside a quoted part is
// a literal quote.
std::vector<std::string> CommandLineToArgv(std::string_view command_line);

struct ProcessOptions {
  std::string command_line;
  // Windows path of the program's current folder; empty: this process's
  // current folder (GetCurrentDirectory()), or, when that folder does not
  // exist on disk, this process's working folder.
  std::string current_directory;
  // Variables set for the program on top of this process's environment.
  std::vector<std::pair<std::string, std::string>> environment_overrides;
};

// Starts a program.  On failure `*error` (if given) is ERROR_FILE_NOT_FOUND
// (no program, or an empty command line), ERROR_ACCESS_DENIED (the program
// cannot be run), ERROR_DIRECTORY (the current folder is not a folder) or
// ERROR_INVALID_PARAMETER (the system refused to start it).
std::optional<ProcessId> StartProcess(const ProcessOptions& options, LONG* error = nullptr);

// Starts a program in this process's current folder.  Returns a value above
// 31 on success; ERROR_FILE_NOT_FOUND (2), ERROR_ACCESS_DENIED (5), or 0 when
// the system refused to start it.  `show` is accepted and ignored: winport
// has no screen.
UINT WinExec(const char* command_line, UINT show);

// The exit code of a program started here, once it has ended within
// `timeout_ms` of winport's clock (INFINITE: no time-out).  Nothing on
// time-out, and at once for an id that was not started here.  A program
// ended by TerminateProcess reports the code given there; one killed by a
// signal otherwise reports 128 + the signal number.  The exit code stays
// available for further waits.
std::optional<int> WaitForProcess(ProcessId pid, DWORD timeout_ms);

// Ends a process at once (it gets no chance to clean up).  For a program
// started here, `exit_code` becomes its exit code.  False for a process that
// has already ended or cannot be signalled.
bool TerminateProcess(ProcessId pid, UINT exit_code);

// Every running process of this user in this sandbox whose executable's file
// name or argv[0] file name equals `exe_name` without case, and with a
// trailing ".exe" on either side ignored.  This process is included when it
// matches.  The sandbox stands for the machine: a process whose WINPORT_ROOT
// (or, without one, the default root) is another folder is not seen, so
// programs of two sandboxes never find or end each other.
std::vector<ProcessId> FindProcessesByName(std::string_view exe_name);

ProcessId GetCurrentProcessId();
// Host path of the running program.
std::string GetModuleFileName();

// Shared libraries.  A module handle is an opaque pointer; null is failure.
struct ModuleHandle;
using HMODULE = ModuleHandle*;

// Loads a library now with every symbol resolved, its symbols kept local.
// `path` is a host path ("/..."), a Windows path (mapped), or a bare name,
// looked for beside the running program and then in the current folder,
// and otherwise left to the system's library search.  "X.dll" also finds a
// host library called "libX.so" or "X.so".
HMODULE LoadLibrary(const char* path);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Why the calling thread's last LoadLibrary or GetProcAddress failed.
std::string LastLoadError();

}  // namespace winport

#endif  // WINPORT_PROCESS_H_
