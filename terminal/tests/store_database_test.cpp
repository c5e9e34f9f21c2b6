// The store file: closed to other users, logged ahead, and its log copied
// into the file while the store is open.
#include "terminal/userstore/user_data_mng.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "userstore_fixture.h"
#include "winport/base/debug_output.h"

namespace terminal {
namespace {

using namespace terminal::testing;

TEST_F(UserstoreTest, TheStoreFileIsOwnerOnly) {
  const auto file = root() / "C" / "Terminal" / "user" / (std::string(kStore) + ".db");
  const auto mode = [&] {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  };
  ASSERT_EQ(store().AddOrder(Order("1", "20260105090000")), 1);
  EXPECT_EQ(mode(), 0600u);
  CUserDataMng::DestroyInstance();
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  Open();
  EXPECT_EQ(mode(), 0600u) << "a store others could read is closed to them when it is opened";
  COrderLogList log;
  ASSERT_EQ(store().GetOrderLog(log, "20260105000000", "20260105999999", kFirm, kUser, "", "", ""), 1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(UserstoreTest, TheStoreLogsAheadSoACommitDoesNotWaitForTheDisk) {
  OtherConnection other(StoreFile(root()));
  EXPECT_EQ(other.Value("PRAGMA journal_mode"), "wal") << "kept in the file for every later open";
  ASSERT_EQ(store().AddOrder(Order("1", "20260105090000")), 1);
  EXPECT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), "1");
}

TEST_F(UserstoreTest, TheLogIsCopiedIntoTheFileWhileTheStoreIsOpen) {
  // Commits of one entry each, until the log holds more frames (a 24-byte
  // header and a 4096-byte page each, after its 32-byte header) than the
  // thousand after which a checkpoint is due; then a pause.
  const std::filesystem::path file = StoreFile(root());
  const std::filesystem::path log = file.string() + "-wal";
  const auto file_size = [&] { return std::filesystem::file_size(file); };
  const std::uintmax_t empty_size = file_size();
  constexpr std::uintmax_t kDueSize = 32 + 1100 * (24 + 4096);
  int entries = 0;
  while (std::filesystem::file_size(log) < kDueSize) {
    ++entries;
    ASSERT_LT(entries, 20000) << "the log does not grow";
    ASSERT_EQ(store().AddOrder(Order(std::to_string(entries), "20260105090000")), 1);
  }
  // The checkpoint waits for a pause in the commits (a tenth of a second).
  clock_->Advance(100);
  // Off the store's thread: waited for by the real time, not the test clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (file_size() == empty_size && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(file_size(), empty_size) << "the entries reached the file itself, not only its log";
  OtherConnection other(file);
  EXPECT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), std::to_string(entries));
}

TEST_F(UserstoreTest, AStoreThatCannotLogAheadSaysWhyAndGoesOn) {
  CUserDataMng::DestroyInstance();
  OtherConnection other(StoreFile(root()));
  ASSERT_TRUE(other.Run("PRAGMA journal_mode = DELETE"));
  // A reader in the middle of a read keeps the file from changing its mode.
  ASSERT_TRUE(other.Run("BEGIN"));
  ASSERT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), "0");
  winport::DebugOutputCapture debug;
  Open();
  const std::vector<std::string> lines = debug.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("stays in journal mode \"delete\""), std::string::npos) << lines[0];
  ASSERT_TRUE(other.Run("COMMIT"));

  ASSERT_EQ(store().AddOrder(Order("1", "20260105090000")), 1);
  EXPECT_EQ(other.Value("SELECT COUNT(*) FROM order_log"), "1");
}

}  // namespace
}  // namespace terminal
