// Finding and ending another program by its executable name.
#include "app/process_tools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sandbox.h"
#include "winport/os/clock.h"
#include "winport/os/process_end.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;

class ProcessToolsTest : public testing::SandboxTest {};

TEST_F(ProcessToolsTest, VqrunInLowerCaseFindsARunningVqrunExeAndEndsIt) {
  // The record reader, installed as the main program, stays up until told to end.
  const fs::path program = root() / "C/Program Files/VelcorCommon/VQRun.exe";
  fs::create_directories(program.parent_path());
  fs::copy_file(fs::path(winport::GetModuleFileName()).parent_path() / "bootline_record_reader", program);
  const auto started = StartHelper("\"C:\\Program Files\\VelcorCommon\\VQRun.exe\" C:\\up.txt --stay");
  ASSERT_TRUE(started);
  for (int i = 0; i < 2000 && ReadHostFile("C/up.txt").empty(); ++i) winport::Sleep(5);

  const winport::ProcessId found = FindProcessByName("vqrun");
  EXPECT_EQ(found, *started);
  EXPECT_TRUE(EndProcessSafely(found, 10000));
  EXPECT_FALSE(winport::IsProcessRunning(*started));
  EXPECT_EQ(FindProcessByName("vqrun"), 0);
  EXPECT_FALSE(EndProcessSafely(found, 1000));  // already ended
}

}  // namespace
}  // namespace bootline
