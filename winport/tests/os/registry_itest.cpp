// The registry seen from two processes: registry_reader, a small program of
// these tests, reads and writes the same sandbox's hives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "winport/os/registry.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"
#include "winport/loop/thread.h"

extern char** environ;

namespace winport {
namespace {

namespace fs = std::filesystem;

// registry_reader, started beside this test program with the sandbox root in
// WINPORT_ROOT and its standard output on a pipe.
class Reader {
 public:
  // Starts the program at once, so several readers run side by side until Wait is called. If the
  // pipe or the start fails, pid_ stays or becomes -1 and Wait reports that as -1.
  Reader(const fs::path& root, const std::vector<std::string>& args) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "registry_reader";
    std::vector<std::string> strings{program.string()};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<std::string> environment{"WINPORT_ROOT=" + root.string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // The inherited WINPORT_ROOT is dropped, so the entry added above is the only one and the
      // child cannot pick up another root.
      if (std::strncmp(*entry, "WINPORT_ROOT=", 13) != 0) environment.emplace_back(*entry);
    }
    int pipe_fds[2];
    // Close-on-exec keeps these descriptors out of other children, which would otherwise hold the
    // pipe open. The copy made on standard output by dup2 does not carry the flag, so the child
    // still has its end.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    // The pointers lead into strings and environment, so neither may change until the start has
    // returned.
    const std::vector<char*> argv = Pointers(strings);
    const std::vector<char*> envp = Pointers(environment);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    // The parent's write end is closed next, because Wait would otherwise never see the end of the
    // output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    output_fd_ = pipe_fds[0];
  }

  ~Reader() {
    if (output_fd_ >= 0) ::close(output_fd_);
  }

  // Waits for the exit; returns the exit code (-1 if it did not run or exit).
  int Wait() {
    // The output is read to its end before waitpid: a child that filled the pipe would block in
    // its write while the parent waited for its exit.
    char chunk[256];
    ssize_t n;
    while ((n = ::read(output_fd_, chunk, sizeof chunk)) > 0) output_.append(chunk, n);
    int status = 0;
    // The check of pid_ comes first because waitpid with -1 would collect any child. A child ended
    // by a signal also gives -1.
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  const std::string& output() const { return output_; }

 private:
  // The list ends with a null pointer, as posix_spawn requires for both arguments and environment.
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::string output_;
};

using RegistryProcessTest = testing::TempSandboxTest;

TEST_F(RegistryProcessTest, AValueWrittenInOneProcessIsReadInAnother) {
  ASSERT_TRUE(RegWriteText(HKEY_CURRENT_USER, "Software\\Quillon", "Server", "127.0.0.1"));
  // Key and value are spelled in another case than when written, so the lookup must ignore case
  // across processes too.
  Reader reader(root(), {"read", "SOFTWARE\\quillon", "server"});
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_EQ(reader.output(), "127.0.0.1");

  Reader missing(root(), {"read", "Software\\Quillon", "Absent"});
  EXPECT_EQ(missing.Wait(), 1);

  Reader writer(root(), {"write", "Software\\Quillon", "From", cp949(u8"다른 프로세스")});
  ASSERT_EQ(writer.Wait(), 0);
  EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Quillon", "From"), cp949(u8"다른 프로세스"));
}

TEST_F(RegistryProcessTest, ConcurrentWritersFromSeveralProcessesLoseNothing) {
  // Three writers add 15 values each to one key, 45 in all, under separate prefixes. A writer that
  // saved a stale copy of the key would wipe out another's names, and the loop below would find
  // them missing.
  constexpr int kEach = 15;
  Reader first(root(), {"write-many", "Software\\Shared", "a", std::to_string(kEach)});
  Reader second(root(), {"write-many", "Software\\Shared", "b", std::to_string(kEach)});
  Thread local;
  ASSERT_TRUE(local.Start([] {
    for (int i = 0; i < kEach; ++i) {
      const std::string name = "c" + std::to_string(i);
      RegWriteText(HKEY_CURRENT_USER, "Software\\Shared", name, std::to_string(i));
    }
  }));
  // All the writers must have finished before the values are read back.
  local.Join();
  ASSERT_EQ(first.Wait(), 0);
  ASSERT_EQ(second.Wait(), 0);
  for (const char* prefix : {"a", "b", "c"}) {
    for (int i = 0; i < kEach; ++i) {
      const std::string name = prefix + std::to_string(i);
      SCOPED_TRACE(name);
      EXPECT_EQ(RegReadText(HKEY_CURRENT_USER, "Software\\Shared", name), std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace winport
