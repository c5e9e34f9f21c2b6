/*
 * Tests named shared memory with real objects under /dev/shm, including one shared with a child
 * process. Create makes a zeroed object or joins an existing one, Open only joins, and both yield
 * a view that the tests read and write as zero-terminated text. The view that created an object
 * owns its name: when it goes away the name is removed, so tests keep the creator alive while
 * others open it. Names are scoped by the sandbox root, which keeps tests apart.
 */
#include "winport/os/shared_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "winport/testing/temp_sandbox.h"
#include "winport/os/clock.h"
#include "winport/os/path.h"
#include "winport/os/process.h"

namespace winport {
namespace {

namespace fs = std::filesystem;

// Linux shows POSIX shared memory objects as files in /dev/shm. No separator is added, so
// object_name() has to begin with a slash.
std::string ObjectFile(const SharedMemory& memory) { return "/dev/shm" + memory.object_name(); }

// strnlen stops at the end of the view, so bytes without a zero are not read past it.
std::string Text(const SharedMemory& memory) {
  const char* bytes = static_cast<const char*>(memory.data());
  return std::string(bytes, strnlen(bytes, memory.size()));
}

// Writes `text` and a zero byte, cut to fit.
void Write(SharedMemory& memory, const std::string& text) {
  // One byte is kept for the zero, so a 16-byte object takes at most 15 characters. The size must
  // not be 0, or the subtraction would wrap.
  const std::size_t n = std::min(text.size(), memory.size() - 1);
  std::memcpy(memory.data(), text.data(), n);
  static_cast<char*>(memory.data())[n] = '\0';
}

// Each test gets its own sandbox root, and with it its own object names.
class SharedMemoryTest : public testing::TempSandboxTest {};

TEST_F(SharedMemoryTest, CreateMakesZeroedBytesThatALaterCreateOrOpenShares) {
  // Starts as true so that the check below proves Create wrote false.
  bool existed = true;
  auto first = SharedMemory::Create("LoginRecord", 64, &existed);
  ASSERT_TRUE(first);
  EXPECT_FALSE(existed);
  ASSERT_EQ(first->size(), 64u);
  // Both strings are built with a length of 64; without it the first zero would end the
  // comparison.
  EXPECT_EQ(std::string(static_cast<const char*>(first->data()), 64), std::string(64, '\0'));
  Write(*first, "logged in");

  // An existing object keeps its size, whatever size the later call asks.
  auto second = SharedMemory::Create("LoginRecord", 128, &existed);
  ASSERT_TRUE(second);
  EXPECT_TRUE(existed);
  EXPECT_EQ(second->size(), 64u);
  EXPECT_EQ(Text(*second), "logged in");

  auto opened = SharedMemory::Open("LoginRecord");
  ASSERT_TRUE(opened);
  // A write through the third view shows up in the first, so the views share memory and are not
  // copies.
  Write(*opened, "changed");
  EXPECT_EQ(Text(*first), "changed");
}

TEST_F(SharedMemoryTest, ObjectsAreCreatedOwnerOnly) {
  auto memory = SharedMemory::Create("Private", 16);
  ASSERT_TRUE(memory);
  struct stat info {};
  ASSERT_EQ(::stat(ObjectFile(*memory).c_str(), &info), 0);
  // Masks off the file type bits. Only the owner may read or write the object.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(SharedMemoryTest, ObjectOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "handing an object to another user needs root";
  auto memory = SharedMemory::Create("Foreign", 16);
  ASSERT_TRUE(memory);
  // The object stays mapped and named while its owner changes, so the refusals below come from the
  // ownership and not from a missing name. Create must refuse as well, and not join the foreign
  // object.
  ASSERT_EQ(::chown(ObjectFile(*memory).c_str(), 65534, 65534), 0);
  EXPECT_FALSE(SharedMemory::Open("Foreign"));
  EXPECT_FALSE(SharedMemory::Create("Foreign", 16));
}

TEST_F(SharedMemoryTest, MissingNameAndEmptySizeFail) {
  EXPECT_FALSE(SharedMemory::Open("NeverCreated"));
  // A size of 0 is refused and must leave no object behind, which the Open that follows confirms.
  EXPECT_FALSE(SharedMemory::Create("Empty", 0));
  EXPECT_FALSE(SharedMemory::Open("Empty"));
}

TEST_F(SharedMemoryTest, CreatorRemovesTheNameButOpenViewsStayValid) {
  auto creator = SharedMemory::Create("Shortlived", 32);
  ASSERT_TRUE(creator);
  // Taken while the creator still exists, since the path comes from the view itself.
  const std::string file = ObjectFile(*creator);
  auto opener = SharedMemory::Open("Shortlived");
  ASSERT_TRUE(opener);
  Write(*creator, "before");

  // Destroying the creator removes the name, so neither the file nor a new Open finds it. Memory
  // that is already mapped lasts until its last view goes, so the opener can go on reading and
  // writing.
  creator.reset();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(SharedMemory::Open("Shortlived"));
  EXPECT_EQ(Text(*opener), "before");
  Write(*opener, "after");
  EXPECT_EQ(Text(*opener), "after");

  // An opener going away leaves a creator's name alone.
  auto again = SharedMemory::Create("Shortlived", 32);
  ASSERT_TRUE(again);
  // Opens a view and drops it at once. Were openers to remove the name too, the next Open would
  // fail.
  SharedMemory::Open("Shortlived").reset();
  EXPECT_TRUE(SharedMemory::Open("Shortlived"));
}

TEST_F(SharedMemoryTest, DistinctNamesNeverShareAnObject) {
  // Names that a careless mapping to file names would merge: they differ only in separator, case
  // or a space, or, like "Local%5CName", spell out the escaped form of a backslash. The last is
  // longer than the 255 bytes Linux usually allows in a file name, so it cannot be used as it
  // stands.
  static const char* const kNames[] = {
      "Local\\Name", "Local/Name", "Local_Name", "local\\name", "Local%5CName", "Local Name",
      "\xB1\xB8\xB8\xC5",  // Korean text in CP949
      "Long" "0123456789012345678901234567890123456789012345678901234567890123456789"
             "0123456789012345678901234567890123456789012345678901234567890123456789"
             "0123456789012345678901234567890123456789012345678901234567890123456789"
             "0123456789012345678901234567890123456789012345678901234567890123456789",
  };
  // Holds the creators alive until the second loop, because dropping one would remove its name.
  std::vector<SharedMemory> views;
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    bool existed = true;
    auto memory = SharedMemory::Create(name, 16, &existed);
    ASSERT_TRUE(memory);
    EXPECT_FALSE(existed);
    Write(*memory, name);
    views.push_back(std::move(*memory));
  }
  // Runs after all the writes, so if two names shared an object the later text would have replaced
  // the earlier. Only 15 characters fit in 16 bytes, hence the cut.
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    auto memory = SharedMemory::Open(name);
    ASSERT_TRUE(memory);
    EXPECT_EQ(Text(*memory), std::string(name).substr(0, 15));
  }
}

TEST_F(SharedMemoryTest, DifferentSandboxRootsNeverMeet) {
  auto here = SharedMemory::Create("Login", 16);
  ASSERT_TRUE(here);
  Write(*here, "root one");

  {
    // Switches to another root until the block ends. The same name must be unknown there, and
    // creating it must give a fresh, zeroed object.
    const testing::ScopedSandbox other;
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(SharedMemory::Open("Login"));
    bool existed = true;
    auto there = SharedMemory::Create("Login", 16, &existed);
    ASSERT_TRUE(there);
    EXPECT_FALSE(existed);
    EXPECT_EQ(Text(*there), "");
  }

  // With the first root back in force, the name leads to the first object again, untouched by the
  // text and lifetime of the other.
  auto back = SharedMemory::Open("Login");
  ASSERT_TRUE(back);
  EXPECT_EQ(Text(*back), "root one");
}

// The second process finds the object through the sandbox root it inherits.
TEST_F(SharedMemoryTest, TwoProcessesSeeTheSameBytes) {
  auto memory = SharedMemory::Create("Shared Record", 64);
  ASSERT_TRUE(memory);
  // Runs a command to its end and returns its exit code. A process that does not start gives
  // nullopt, which equals no number, so the checks below fail in that case too.
  const auto run = [](const std::string& command_line) -> std::optional<int> {
    ProcessOptions options;
    options.command_line = command_line;
    const std::optional<ProcessId> pid = StartProcess(options);
    if (!pid) return std::nullopt;
    return WaitForProcess(*pid, INFINITE);
  };

  // The inner quotes keep names and text with spaces together as single arguments.
  EXPECT_EQ(run("winport_child shm-write \"Shared Record\" \"written by the child\""), 0);
  EXPECT_EQ(Text(*memory), "written by the child");

  Write(*memory, "written by the parent");
  // The child's view is checked through a file it writes. The size of 64 in the report was not
  // passed to it, so it must come from the object.
  const fs::path report = root() / "report.txt";
  EXPECT_EQ(run("winport_child shm-read \"" + report.string() + "\" \"Shared Record\""), 0);
  std::ifstream file(report);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "size=64\ntext=written by the parent\n");

  // The child must not create a missing object: it reports the failure with exit code 3.
  EXPECT_EQ(run("winport_child shm-write Absent x"), 3);
}

}  // namespace
}  // namespace winport
