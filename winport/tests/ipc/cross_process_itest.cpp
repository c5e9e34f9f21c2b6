// Window messages between two real programs of one sandbox: this test
// process and winport_child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "winport/base/debug_output.h"
#include "winport/ui/message_loop.h"
#include "winport/os/process.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/loop/thread.h"
#include "winport/ui/window.h"

namespace winport {
namespace {

namespace fs = std::filesystem;

struct Child {
  ProcessId pid;
  HWND hwnd;
};

std::uint32_t Fnv1a(const std::string& bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

// Runs a command of winport_child and reads what it writes to a pipe: up to
// the first line end, or everything until it ends.
class CrossProcessTest : public testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    ASSERT_TRUE(ShareWindowsInSandbox());
  }
  void TearDown() override {
    for (const ProcessId pid : children_) {
      TerminateProcess(pid, 9);
      WaitForProcess(pid, INFINITE);
    }
    StopSharingWindows();
    TempSandboxTest::TearDown();
  }

  std::optional<ProcessId> Run(const std::string& arguments, std::string* output, bool first_line_only) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    ::fcntl(fds[1], F_SETFD, 0);  // the program inherits the write end
    ProcessOptions options;
    options.command_line = "winport_child " + arguments + " /dev/fd/" + std::to_string(fds[1]);
    const std::optional<ProcessId> pid = StartProcess(options);
    ::close(fds[1]);
    char c;
    while (::read(fds[0], &c, 1) == 1 && !(first_line_only && c == '\n')) output->push_back(c);
    ::close(fds[0]);
    if (pid) children_.push_back(*pid);
    return pid;
  }

  // Arguments with the trailing output path in front: "window <class> <caption>".
  std::optional<Child> StartWindow(const std::string& class_name, const std::string& caption) {
    std::string line;
    const auto pid = Run("window \"" + class_name + "\" \"" + caption + "\"", &line, true);
    if (!pid || line.empty()) return std::nullopt;
    return Child{*pid, static_cast<HWND>(std::stoul(line))};
  }

  fs::path SlotFile(HWND hwnd) const { return root() / "messages" / std::to_string(hwnd >> 24); }

  std::vector<ProcessId> children_;
};

TEST_F(CrossProcessTest, FindsAnotherProgramsWindowAndPostsAndSendsToIt) {
  const auto child = StartWindow("ChildClass", "Child Login");
  ASSERT_TRUE(child);
  EXPECT_EQ(FindWindow(nullptr, "child login"), child->hwnd);
  EXPECT_EQ(FindWindow("CHILDCLASS", nullptr), child->hwnd);
  EXPECT_EQ(FindWindow("ChildClass", "Child Login"), child->hwnd);
  EXPECT_EQ(FindWindow("ChildClass", "Another"), 0u);
  EXPECT_TRUE(IsWindow(child->hwnd));

  testing::RecordingWindow own;
  ASSERT_TRUE(own.CreateTopLevel("TestWnd", "Test Frame"));
  EXPECT_NE(own.hwnd() >> 24, child->hwnd >> 24) << "handles name their program";
  // This program's own window is found first, without asking the child.
  EXPECT_EQ(FindWindow(nullptr, "Test Frame"), own.hwnd());

  const UINT add = RegisterWindowMessage("CHILD_ADD");
  EXPECT_EQ(SendMessage(child->hwnd, add, 40, 2), 42);
  EXPECT_EQ(SendMessage(child->hwnd, add, 1, -5), -4);
  LRESULT result = 0;
  EXPECT_TRUE(SendMessageTimeout(child->hwnd, add, 0x7FFFFFFF, 0x7FFFFFFF, 5000, &result));
  EXPECT_EQ(result, 0xFFFFFFFEll);

  // The child answers by sending to this program: once after a post, and once
  // inside this program's own send, which must answer it while it waits.
  const UINT call_back = RegisterWindowMessage("CHILD_CALL_BACK");
  const UINT called = RegisterWindowMessage("CHILD_CALLED");
  EXPECT_TRUE(PostMessage(child->hwnd, call_back, 7, static_cast<LPARAM>(own.hwnd())));
  EXPECT_TRUE(testing::PumpUntilPatient([&] { return own.Count(called) == 1; }));
  EXPECT_EQ(SendMessage(child->hwnd, call_back, 8, static_cast<LPARAM>(own.hwnd())), 0);
  ASSERT_EQ(own.Count(called), 2u);
  const std::vector<testing::Received> calls = own.UserMessages();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].wParam, 7u);
  EXPECT_EQ(calls[1].wParam, 8u);
  EXPECT_EQ(calls[1].lParam, static_cast<LPARAM>(own.hwnd()));

  // WM_CLOSE ends the child's window and with it the program.
  EXPECT_TRUE(PostMessage(child->hwnd, WM_CLOSE));
  EXPECT_EQ(WaitForProcess(child->pid, INFINITE), 0);
  EXPECT_FALSE(fs::exists(SlotFile(child->hwnd))) << "an ending program gives its place back";
  EXPECT_FALSE(IsWindow(child->hwnd));
  EXPECT_EQ(FindWindow(nullptr, "Child Login"), 0u);
  EXPECT_FALSE(PostMessage(child->hwnd, add));
  EXPECT_EQ(SendMessage(child->hwnd, add, 1, 2), 0);
  EXPECT_FALSE(SendMessageTimeout(child->hwnd, add, 1, 2, 5000, &result));
}

TEST_F(CrossProcessTest, CopyDataCarriesItsBytes) {
  const auto child = StartWindow("Viewer", "Viewer");
  ASSERT_TRUE(child);
  struct Case {
    const char* name;
    std::uintptr_t kind;
    std::string bytes;
  } cases[] = {
      {"64 KB of every byte value", 3, std::string(64 * 1024, '\0')},
      {"text", 1, "Socket Send Ready Ok..."},
      {"nothing", 7, ""},
  };
  for (std::size_t i = 0; i < cases[0].bytes.size(); ++i) cases[0].bytes[i] = static_cast<char>(i * 7 + i / 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COPYDATASTRUCT block;
    block.dwData = c.kind;
    block.cbData = static_cast<DWORD>(c.bytes.size());
    block.lpData = c.bytes.empty() ? nullptr : c.bytes.data();
    EXPECT_EQ(SendMessage(child->hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block)),
              static_cast<LRESULT>(c.kind + Fnv1a(c.bytes)));
    // Its bytes live only during a send: a post is refused.
    EXPECT_FALSE(PostMessage(child->hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block)));
  }
}

TEST_F(CrossProcessTest, MessagesToAnEndedProgramFailAndItsPlaceIsCleanedUp) {
  const UINT add = RegisterWindowMessage("CHILD_ADD");
  // Ends inside the call: the sender is answered with a failure, not left waiting.
  const auto quitter = StartWindow("Quitter", "Quitter");
  ASSERT_TRUE(quitter);
  LRESULT result = 0;
  EXPECT_FALSE(SendMessageTimeout(quitter->hwnd, RegisterWindowMessage("CHILD_EXIT"), 0, 0, INFINITE, &result));
  EXPECT_EQ(WaitForProcess(quitter->pid, INFINITE), 0);
  EXPECT_EQ(SendMessage(quitter->hwnd, add, 1, 2), 0);

  // Killed: its socket stays behind until someone meets it.
  const auto killed = StartWindow("Killed", "Killed");
  ASSERT_TRUE(killed);
  ASSERT_TRUE(TerminateProcess(killed->pid, 9));
  WaitForProcess(killed->pid, INFINITE);
  EXPECT_TRUE(fs::exists(SlotFile(killed->hwnd)));
  EXPECT_EQ(FindWindow("Killed", nullptr), 0u);
  EXPECT_FALSE(fs::exists(SlotFile(killed->hwnd)));
  EXPECT_FALSE(SendMessageTimeout(killed->hwnd, add, 1, 2, INFINITE, &result));

  // A new program takes the next place, not the one just freed.
  const auto next = StartWindow("Next", "Next");
  ASSERT_TRUE(next);
  EXPECT_NE(next->hwnd >> 24, killed->hwnd >> 24);
  EXPECT_EQ(SendMessage(next->hwnd, add, 2, 3), 5);
}

// A message the other program's thread does not take in time is withdrawn:
// it is never handled, even once that thread is free again.
TEST_F(CrossProcessTest, ASendThatTimesOutIsWithdrawn) {
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);  // the child inherits the read end
  const auto child = StartWindow("Busy", "Busy");
  ASSERT_TRUE(child);
  testing::RecordingWindow own;
  ASSERT_TRUE(own.CreateTopLevel());
  const UINT called = RegisterWindowMessage("CHILD_CALLED");

  // The child's thread tells this one it holds, then blocks on the pipe.
  Thread holder;
  holder.Start([&](std::stop_token) {
    SendMessage(child->hwnd, RegisterWindowMessage("CHILD_HOLD"), static_cast<WPARAM>(hold[0]),
                static_cast<LPARAM>(own.hwnd()));
  });
  ASSERT_TRUE(testing::PumpUntilPatient([&] { return own.Count(called) == 1; }));
  {
    testing::ScopedManualClock clock;
    clock->SetAutoAdvance(true);
    DebugOutputCapture debug;
    LRESULT result = 0;
    EXPECT_FALSE(SendMessageTimeout(child->hwnd, RegisterWindowMessage("CHILD_CALL_BACK"), 1,
                                    static_cast<LPARAM>(own.hwnd()), 1000, &result));
    ASSERT_EQ(debug.lines().size(), 1u);
    EXPECT_NE(debug.lines()[0].find("did not answer message"), std::string::npos) << debug.lines()[0];
  }
  // A look-up is answered only after the child's side has seen the sender leave.
  EXPECT_TRUE(IsWindow(child->hwnd));
  ASSERT_EQ(::write(hold[1], "x", 1), 1);
  EXPECT_TRUE(holder.Join());
  ::close(hold[0]);
  ::close(hold[1]);
  EXPECT_EQ(SendMessage(child->hwnd, RegisterWindowMessage("CHILD_ADD"), 1, 2), 3);
  PumpPending();
  EXPECT_EQ(own.Count(called), 1u) << "the withdrawn call-back never ran";
}

TEST_F(CrossProcessTest, TwoSandboxesNeverSeeEachOther) {
  const auto child = StartWindow("Lonely", "Lonely");
  ASSERT_TRUE(child);
  StopSharingWindows();
  {
    testing::ScopedSandbox other;
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(ShareWindowsInSandbox());
    EXPECT_EQ(FindWindow("Lonely", nullptr), 0u);
    EXPECT_FALSE(IsWindow(child->hwnd));
    EXPECT_EQ(SendMessage(child->hwnd, RegisterWindowMessage("CHILD_ADD"), 1, 2), 0);
    StopSharingWindows();
  }
  ASSERT_TRUE(ShareWindowsInSandbox());
  EXPECT_EQ(FindWindow("Lonely", nullptr), child->hwnd);
}

TEST_F(CrossProcessTest, RefusesAMessageFolderOthersMayEnter) {
  StopSharingWindows();
  const fs::path folder = root() / "messages";
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_FALSE(ShareWindowsInSandbox());
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_TRUE(ShareWindowsInSandbox());
}

// Two names whose numbers collide get the same pair of numbers in every
// program, whichever registers first; also after a program ended in the
// middle of adding a name to the sandbox's table.
TEST_F(CrossProcessTest, RegisteredNumbersAgreeAcrossProgramsEvenWhenNamesCollide) {
  // The first two names "<prefix>N" whose hashes take the same number.
  const auto colliding_pair = [](const std::string& prefix) {
    std::map<UINT, std::string> seen;
    for (int i = 0;; ++i) {
      const std::string name = prefix + std::to_string(i);
      auto [it, inserted] = seen.emplace(0xC000 + Fnv1a(name) % 0x4000, name);
      if (!inserted) return std::pair{it->second, name};
    }
  };
  struct Case {
    const char* prefix;
    bool cut_record;
  } cases[] = {{"COLLIDE_", false}, {"AFTER_CUT_", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    if (c.cut_record) {
      // A record that claims a five-byte name but holds two.
      std::ofstream(root() / "messages" / "registered", std::ios::binary | std::ios::app)
          << std::string("\x34\xC1\x05\x00\x00\x00" "AB", 8);
    }
    const auto [first, second] = colliding_pair(c.prefix);
    const UINT second_here = RegisterWindowMessage(second);
    std::string output;
    ASSERT_TRUE(Run("register " + first + " " + second, &output, false));
    const UINT first_here = RegisterWindowMessage(first);
    EXPECT_NE(first_here, second_here);
    EXPECT_EQ(output, std::to_string(first_here) + "\n" + std::to_string(second_here) + "\n");
  }
}

}  // namespace
}  // namespace winport
