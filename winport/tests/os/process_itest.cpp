/*
 * Runs real child processes and loads a real shared library to check starting, finding, waiting
 * for and ending programs, and resolving exports. The children are mostly winport_child, whose
 * first argument picks what it does: report its surroundings, exit with a code, or sleep. Process
 * ids go through Remember into started_, which TearDown uses to end whatever still runs. The two
 * timing tests replace the clock with a manual one, so timeouts pass only when a test advances it.
 */
#include "winport/os/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "winport/testing/scoped_clock.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/os/clock.h"
#include "winport/os/path.h"

namespace winport {
namespace {

namespace fs = std::filesystem;

// The helper program and the test library are looked up in the folder of the running test binary,
// so the build must put them there.
fs::path BesideTests(const std::string& name) {
  return fs::path(GetModuleFileName()).parent_path() / name;
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file that cannot be opened reads as an empty string, so a missing report shows up as a failed
// comparison in the caller.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::vector<ProcessId>& ids, ProcessId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}


// Each test runs in its own sandbox with "C:\" as the current folder, and
// every program it starts is ended when it finishes.
class ProcessTest : public testing::TempSandboxTest {
 protected:
  // Each child is ended and then waited for before the base class tears down, so none of them is
  // still using the sandbox by then. Programs that have already ended are harmless here:
  // TerminateProcess just returns false and the wait returns the kept code.
  void TearDown() override {
    for (const ProcessId pid : started_) {
      TerminateProcess(pid, 1);
      WaitForProcess(pid, INFINITE);
    }
    TempSandboxTest::TearDown();
  }

  std::optional<ProcessId> Start(const std::string& command_line, LONG* error = nullptr) {
    ProcessOptions options;
    options.command_line = command_line;
    return Remember(StartProcess(options, error));
  }

  // Passes its argument through, so it can wrap a StartProcess call directly. An empty result is
  // not recorded, which keeps started_ free of failed starts.
  std::optional<ProcessId> Remember(std::optional<ProcessId> pid) {
    if (pid) started_.push_back(*pid);
    return pid;
  }

  // Makes the test program winport_child reachable at a Windows path.
  void InstallChild(std::string_view windows_path) {
    // MapPath keeps the given spelling for names that do not exist yet, so the link gets exactly
    // the requested name. Because it is a link, the running program has two names: the one it was
    // started by and winport_child, the file behind it.
    const fs::path target = MapPath(windows_path);
    fs::create_directories(target.parent_path());
    fs::create_symlink(BesideTests("winport_child"), target);
  }

  std::vector<ProcessId> started_;
};

TEST(CommandLineTest, SplitsAsTheOriginalPlatformDid) {
  struct Case {
    const char* name;
    const char* line;
    std::vector<std::string> argv;
  };
  // Backslashes count only in front of a quote, and not in the program name. There, two of them
  // give one backslash and the quote still opens or closes, so a\\"b c" becomes a\b c. With three,
  // the pair gives one backslash and the third makes the quote literal, so a\\\"b becomes a\"b.
  static const Case kCases[] = {
      {"blanks separate", "prog a  b\tc", {"prog", "a", "b", "c"}},
      {"leading blanks", "  prog a", {"prog", "a"}},
      {"empty line", "", {}},
      {"quoted program keeps spaces and backslashes", R"("C:\Program Files\x.exe" -v)",
       {R"(C:\Program Files\x.exe)", "-v"}},
      {"unquoted program ends at a blank", R"(C:\dir\x.exe\ a)", {R"(C:\dir\x.exe\)", "a"}},
      {"quoted argument", R"(p "a b" c)", {"p", "a b", "c"}},
      {"quotes join parts", R"(p a"b c"d)", {"p", "ab cd"}},
      {"empty quoted argument", R"(p "" x)", {"p", "", "x"}},
      {"escaped quote", R"(p a\"b)", {"p", R"(a"b)"}},
      {"two backslashes and a quote", R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {"three backslashes and a quote", R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {"backslashes without a quote stay", R"(p C:\a\\b\)", {"p", R"(C:\a\\b\)"}},
      {"doubled quote inside quotes", R"(p "a""b")", {"p", R"(a"b)"}},
      {"unterminated quote runs to the end", R"(p "a b)", {"p", "a b"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommandLineToArgv(c.line), c.argv);
  }
}

TEST_F(ProcessTest, StartedProgramGetsArgumentsFolderAndEnvironment) {
  InstallChild("C:\\Apps\\Child.exe");
  fs::create_directories(MapPath("C:\\Work Dir"));
  const fs::path report = root() / "report.txt";
  ProcessOptions options;
  // The path differs in case from the installed file, so the start also proves the lookup ignores
  // case. The report path is a host path, quoted in case it holds blanks.
  options.command_line =
      "C:\\apps\\CHILD.EXE report \"" + report.string() + "\" \"two words\" a\\\"b";
  options.current_directory = "c:\\work dir";
  options.environment_overrides = {{"WINPORT_TEST_VALUE", "42"}};
  const std::optional<ProcessId> pid = Remember(StartProcess(options));
  ASSERT_TRUE(pid);
  ASSERT_EQ(WaitForProcess(*pid, INFINITE), 0);

  // The program name arrives without its folder but in the case of the command line. WINPORT_ROOT
  // is expected although the overrides do not mention it, and the last line shows the folder in
  // its spelling on disk, not as "c:\work dir".
  const std::vector<std::string> expected = {
      "cwd=" + fs::canonical(MapPath("C:\\Work Dir")).string(),
      "arg=CHILD.EXE",
      "arg=report",
      "arg=" + report.string(),
      "arg=two words",
      "arg=a\"b",
      "env=WINPORT_ROOT=" + root().string(),
      "env=WINPORT_TEST_VALUE=42",
      "folder=C:\\Work Dir",
  };
  EXPECT_EQ(Lines(ReadFile(report)), expected);
}

TEST_F(ProcessTest, WaitReturnsTheExitCodeAndKeepsIt) {
  const std::optional<ProcessId> pid = Start("winport_child exit 7");
  ASSERT_TRUE(pid);
  EXPECT_EQ(WaitForProcess(*pid, INFINITE), 7);
  // The host hands out a child's exit status only once, so the second wait, with no time allowed,
  // must be answered from a kept code.
  EXPECT_EQ(WaitForProcess(*pid, 0), 7);
  EXPECT_FALSE(TerminateProcess(*pid, 1));
}

TEST_F(ProcessTest, FindsTheProgramTheWayTheOriginalPlatformDid) {
  InstallChild("C:\\Program Files\\Quill\\Child.exe");
  InstallChild("C:\\Current\\Tool.exe");
  // The current folder comes before the test program's folder.
  fs::create_symlink("/bin/true", MapPath("C:\\Current\\winport_child"));
  struct Case {
    const char* name;
    const char* current_directory;
    const char* command_line;
    int exit_code;
  };
  // The exit code tells which program ran. In the "current folder first" row /bin/true ignores its
  // arguments and returns 0, where winport_child would have returned 9. In the first row the
  // search must go on past the blank in "Program Files" and still leave "exit 4" as arguments.
  static const Case kCases[] = {
      {"unquoted path with spaces", "C:\\", "C:\\Program Files\\Quill\\Child.exe exit 4", 4},
      {"bare name beside the running program", "C:\\", "winport_child exit 5", 5},
      {"bare name without case, with .exe", "C:\\", "WINPORT_CHILD.EXE exit 6", 6},
      {"bare name without .exe in the current folder", "C:\\Current", "tool exit 8", 8},
      {"current folder first", "C:\\Current", "winport_child exit 9", 0},
      {"path relative to the current folder", "C:\\Program Files", "Quill\\child exit 3", 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetCurrentDirectory(c.current_directory));
    const std::optional<ProcessId> pid = Start(c.command_line);
    ASSERT_TRUE(pid);
    EXPECT_EQ(WaitForProcess(*pid, INFINITE), c.exit_code);
  }
}

TEST_F(ProcessTest, ProgramThatCannotStartReportsWhy) {
  fs::create_directories(MapPath("C:\\Apps"));
  // A file created this way has no execute permission, which is what separates access denied from
  // not found in the table below.
  std::ofstream(MapPath("C:\\Apps\\Data.exe")) << "not a program";
  InstallChild("C:\\Apps\\Child.exe");
  struct Case {
    const char* name;
    const char* command_line;
    const char* current_directory;
    LONG error;
    UINT win_exec;
  };
  // WinExec reports a failure as a small number, here equal to the error code: 2 for not found, 5
  // for access denied. It takes no folder, so the 0 in the last row is never compared.
  static const Case kCases[] = {
      {"missing program", "C:\\Apps\\Absent.exe", "", ERROR_FILE_NOT_FOUND, 2},
      {"missing bare name", "absent_program_name -x", "", ERROR_FILE_NOT_FOUND, 2},
      {"empty command line", "", "", ERROR_FILE_NOT_FOUND, 2},
      {"folder instead of a program", "C:\\Apps", "", ERROR_FILE_NOT_FOUND, 2},
      {"file that is not executable", "C:\\Apps\\Data.exe", "", ERROR_ACCESS_DENIED, 5},
      {"missing current folder", "C:\\Apps\\Child.exe exit 0", "C:\\Nowhere",
       ERROR_DIRECTORY, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProcessOptions options;
    options.command_line = c.command_line;
    options.current_directory = c.current_directory;
    // Starts at 0, which no row expects, so a match proves that StartProcess filled it in.
    LONG error = 0;
    EXPECT_FALSE(Remember(StartProcess(options, &error)));
    EXPECT_EQ(error, c.error);
    if (*c.current_directory == '\0') {
      EXPECT_EQ(WinExec(c.command_line, 1), c.win_exec);
    }
  }
}

// WinExec gives no process id, so the program reports through a pipe whose
// end of file comes when it ends.
TEST_F(ProcessTest, WinExecStartsWithoutWaitingInTheCurrentFolder) {
  fs::create_directories(MapPath("C:\\Data"));
  ASSERT_TRUE(SetCurrentDirectory("C:\\Data"));
  int fds[2];
  // Both ends start out closed on exec, so the program cannot hold the read end; the next step
  // lifts this for the write end alone.
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFD, 0), 0);  // the program inherits the write end
  const std::string command =
      "winport_child report /dev/fd/" + std::to_string(fds[1]) + " \"quoted arg\"";
  const UINT result = WinExec(command.c_str(), 1);
  ::close(fds[1]);
  std::string output;
  char chunk[4096];
  // The read returns 0 only once no write end is open any more. That is why the parent closes its
  // own copy first; otherwise this loop would wait forever after the program had ended.
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) output.append(chunk, n);
  ::close(fds[0]);

  // Values up to 31 are errors in the WinExec convention.
  EXPECT_GT(result, 31u);
  const std::vector<std::string> lines = Lines(output);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "cwd=" + fs::canonical(MapPath("C:\\Data")).string());
  EXPECT_EQ(lines[1], "arg=winport_child");
  EXPECT_EQ(lines[3], "arg=/dev/fd/" + std::to_string(fds[1]));
  EXPECT_EQ(lines[4], "arg=quoted arg");
}

TEST_F(ProcessTest, FindsRunningProgramsByEitherNameAndTerminatesThem) {
  InstallChild("C:\\Apps\\Feeder.exe");
  const std::optional<ProcessId> pid = Start("C:\\Apps\\Feeder.exe sleep 60000");
  ASSERT_TRUE(pid);
  struct Case {
    const char* name;
    const char* exe_name;
    bool found;
  };
  // The link Feeder.exe leads to winport_child, so one process must answer to both names, with or
  // without .exe and in any case. A partial name must not match.
  static const Case kCases[] = {
      {"executable name without case", "WINPORT_CHILD", true},
      {"executable name with .exe", "winport_child.exe", true},
      {"argv[0] name", "feeder.EXE", true},
      {"argv[0] name without .exe", "Feeder", true},
      {"prefix only", "winport_chil", false},
      {"other name", "Feeder2.exe", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Contains(FindProcessesByName(c.exe_name), *pid), c.found);
  }
  const std::string self = fs::path(GetModuleFileName()).filename().string();
  EXPECT_TRUE(Contains(FindProcessesByName(self), GetCurrentProcessId()));

  // The same program running in another sandbox is another machine's.
  const fs::path elsewhere = testing::MakeTempFolder();
  ProcessOptions other_sandbox;
  other_sandbox.command_line = "winport_child sleep 60000";
  // Only the sandbox root differs from an ordinary start, so the two lookups below show that it
  // decides which processes are listed.
  other_sandbox.environment_overrides = {{"WINPORT_ROOT", elsewhere.string()}};
  const std::optional<ProcessId> foreign = Remember(StartProcess(other_sandbox));
  ASSERT_TRUE(foreign);
  EXPECT_FALSE(Contains(FindProcessesByName("winport_child"), *foreign));
  EXPECT_TRUE(Contains(FindProcessesByName("winport_child"), *pid));
  fs::remove_all(elsewhere);

  EXPECT_TRUE(TerminateProcess(*pid, 9));
  EXPECT_EQ(WaitForProcess(*pid, INFINITE), 9);
  EXPECT_FALSE(Contains(FindProcessesByName("Feeder.exe"), *pid));
  EXPECT_FALSE(TerminateProcess(*pid, 9));
  // On POSIX, signalling process 0 reaches the caller's whole process group, this test included,
  // so 0 has to be refused.
  EXPECT_FALSE(TerminateProcess(0, 9));
}

TEST_F(ProcessTest, WaitTimesOutOnTheManualClockWhileTheProgramRuns) {
  const std::optional<ProcessId> pid = Start("winport_child sleep 60000");
  ASSERT_TRUE(pid);
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  auto waiter = std::async(std::launch::async, [&] {
    const std::int64_t start = GetClock().NowMs();
    const std::optional<int> code = WaitForProcess(*pid, 1000);
    return std::pair(code, GetClock().NowMs() - start);
  });
  // The clock may move only once the waiter is blocked. Advanced earlier, the waiter could read
  // 1000 as its start, would then need 2000 to time out, and would hang.
  ASSERT_TRUE(clock.AwaitIdleWaits(1));
  clock.Advance(1000);
  const auto [code, waited_ms] = waiter.get();
  EXPECT_EQ(code, std::nullopt);
  EXPECT_EQ(waited_ms, 1000);
  // A wait of 0 merely polls, and an empty result means the program is still running.
  EXPECT_EQ(WaitForProcess(*pid, 0), std::nullopt);
}

TEST_F(ProcessTest, EndOfTheProgramEndsTheWaitWhileTheManualClockStandsStill) {
  const testing::ScopedManualClock scoped_clock;
  const ManualClock& clock = *scoped_clock;
  const std::optional<ProcessId> quick = Start("winport_child exit 3");
  ASSERT_TRUE(quick);
  // The clock never reaches the 1000 ms limit by itself, so only the end of the program can finish
  // this wait.
  EXPECT_EQ(WaitForProcess(*quick, 1000), 3);

  const std::optional<ProcessId> sleeper = Start("winport_child sleep 60000");
  ASSERT_TRUE(sleeper);
  auto waiter = std::async(std::launch::async, [&] { return WaitForProcess(*sleeper, 1000); });
  // It does not matter whether this happens before or after the waiter blocks, since the exit code
  // is kept and 12 comes back either way.
  ASSERT_TRUE(TerminateProcess(*sleeper, 12));
  EXPECT_EQ(waiter.get(), 12);
  EXPECT_EQ(clock.NowMs(), 0);
}

TEST_F(ProcessTest, WaitForAProcessNotStartedHereReturnsAtOnce) {
  // The test process is not its own child, so there is no exit to wait for, and even INFINITE must
  // not block.
  EXPECT_EQ(WaitForProcess(GetCurrentProcessId(), INFINITE), std::nullopt);
}

class ModuleTest : public ProcessTest {};

TEST_F(ModuleTest, LoadsALibraryByAnyOfItsNamesAndFindsItsExports) {
  const fs::path library = BesideTests("libwinport_test_module.so");
  fs::create_directories(MapPath("C:\\Modules"));
  fs::copy_file(library, MapPath("C:\\Modules\\testmod.dll"));
  struct Case {
    const char* name;
    std::string path;
  };
  // The first row needs the Windows name turned into the host's form: WINPORT_TEST_MODULE.DLL has
  // to find libwinport_test_module.so. The last row finds the copied testmod.dll despite the
  // different case.
  const Case cases[] = {
      {"Windows name beside the program", "WINPORT_TEST_MODULE.DLL"},
      {"host path", library.string()},
      {"Windows path in the sandbox", "c:\\modules\\TestMod.DLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HMODULE module = LoadLibrary(c.path.c_str());
    ASSERT_NE(module, nullptr) << LastLoadError();
    using AddFunction = int (*)(int, int);
    // Nothing checks this cast, so AddFunction must match the signature of the export exactly.
    const auto add = reinterpret_cast<AddFunction>(GetProcAddress(module, "WinportTestAdd"));
    ASSERT_NE(add, nullptr) << LastLoadError();
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    // The reason must name the missing symbol, so a general failure text is not enough.
    EXPECT_NE(LastLoadError().find("NoSuchExport"), std::string::npos);
    EXPECT_EQ(FreeLibrary(module), TRUE);
  }
}

TEST_F(ModuleTest, MissingLibraryFailsWithAReason) {
  // An empty path must fail like an absent library and leave a reason too.
  for (const char* path : {"C:\\Modules\\absent.dll", "absent_module_name.dll", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadLibrary(path), nullptr);
    EXPECT_FALSE(LastLoadError().empty());
  }
  EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}

}  // namespace
}  // namespace winport
