// The login record in named shared memory, read by a second process as the
// main program reads it.
#include "bootline/share_mem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "sandbox.h"
#include "winport/os/process.h"

namespace bootline {
namespace {

class ShareMemTest : public testing::SandboxTest {};

TEST_F(ShareMemTest, ASecondProcessReadsTheRecordExactly) {
  CShareMem share;
  ASSERT_TRUE(share.is_open());
  LoginShareRecord record;
  // A character here, while cSyncServerTime below is the number 1; the reader's text shows both as
  // 1.
  record.cUseOrderCert = '1';
  record.cUserType = 0;
  record.cSyncServerTime = 1;
  record.szUserId = "trader7";
  record.szPassword = "8bytespw";
  record.szCertPassword = "cert-secret";
  record.hLoginWnd = 4097;
  record.nRestartCount = 1;
  ASSERT_EQ(share.Write(record), 1);

  const auto pid = StartHelper("bootline_record_reader C:\\record.txt");
  ASSERT_TRUE(pid);
  // The helper must have ended with exit code 0 before its output file is read. share stays open
  // meanwhile, so the mapping is still held while the other process looks at it.
  EXPECT_EQ(winport::WaitForProcess(*pid, 20000), 0);
  // The first eight lines follow the order in which the fields are set above. The test sets
  // nothing for the ninth, which is 0.
  EXPECT_EQ(ReadHostFile("C/record.txt"), "1\n0\n1\ntrader7\n8bytespw\ncert-secret\n4097\n1\n0\n");

  LoginShareRecord back;
  ASSERT_EQ(share.Read(back), 1);
  EXPECT_EQ(back, record);
}

TEST_F(ShareMemTest, ANewMappingIsOwnerOnlyAndZero) {
  CShareMem share;
  ASSERT_TRUE(share.is_open());
  LoginShareRecord record;
  // Filled in beforehand so that Read has to overwrite it; a Read that left the record alone would
  // fail the comparison with an empty one.
  record.szUserId = "x";
  ASSERT_EQ(share.Read(record), 1);
  EXPECT_EQ(record, LoginShareRecord{});
  const auto object = winport::SharedMemory::Open(kShareMemName);
  ASSERT_TRUE(object);
  struct stat info {};
  // The mapping is looked up as a file under /dev/shm to get at its mode. The mask keeps the
  // permission bits only, and 0600 means read and write for the owner alone.
  ASSERT_EQ(::stat(("/dev/shm" + object->object_name()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ShareMemTest, AMappingOwnedByAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the mapping away";
  // Created first and kept alive, so that CShareMem meets an existing mapping of the same name
  // whose owner is not the user running the test.
  auto foreign = winport::SharedMemory::Create(kShareMemName, kLoginRecordSize);
  ASSERT_TRUE(foreign);
  ASSERT_EQ(::chown(("/dev/shm" + foreign->object_name()).c_str(), 54321, 54321), 0);

  CShareMem share;
  EXPECT_FALSE(share.is_open());
  LoginShareRecord record;
  // All three calls return 0 on a mapping that did not open, where a successful Read or Write
  // returns 1.
  EXPECT_EQ(share.Read(record), 0);
  EXPECT_EQ(share.Write(record), 0);
  EXPECT_EQ(share.Close(), 0);
}

}  // namespace
}  // namespace bootline
