// The updater: putting the launcher's new copies in place, and the program
// end to end, which starts the launcher again with "/R" (here the record
// reader stands in for the new launcher and notes that it ran).
#include "patchwell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "bootline/install_place.h"
#include "winport/os/file.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/testing/temp_sandbox.h"

namespace patchwell {
namespace {

namespace fs = std::filesystem;
using winport::testing::TempSandboxTest;

const std::string kFolder = bootline::kApplicationFolder;

void Put(const std::string& name, const std::string& content) {
  ASSERT_TRUE(winport::WriteFileAtomically(kFolder + "\\" + name, content, winport::FileMode::kShared).ok());
}
std::string Read(const std::string& name) { return winport::ReadWholeFile(kFolder + "\\" + name).value_or("<missing>"); }

class PatchwellTest : public TempSandboxTest {};

TEST_F(PatchwellTest, EveryCopyReplacesItsFileAndNothingElseMoves) {
  Put("Bootline.exe", "launcher v1");
  Put("_Bootline.exe", "launcher v2");
  Put("kdfapi2.dll", "kdf v1");
  Put("_kdfapi2.dll", "kdf v2");
  Put("unzdll.dll", "unzip v1");  // no copy: stays
  Put("_tool.exe", "tool v2");    // not the updater's file: stays a copy

  const Replacement result = ReplaceLauncherFiles(kFolder);

  EXPECT_EQ(result.replaced, (std::vector<std::string>{"Bootline.exe", "kdfapi2.dll"}));
  EXPECT_TRUE(result.failed.empty());
  struct Expect {
    const char* name;
    const char* content;
  };
  for (const Expect& e : {Expect{"Bootline.exe", "launcher v2"}, Expect{"_Bootline.exe", "<missing>"},
                          Expect{"kdfapi2.dll", "kdf v2"}, Expect{"_kdfapi2.dll", "<missing>"},
                          Expect{"unzdll.dll", "unzip v1"}, Expect{"_tool.exe", "tool v2"}}) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(Read(e.name), e.content);
  }
}

TEST_F(PatchwellTest, ACopyThatCannotBePutInPlaceIsReportedAndTheOldFileStays) {
  Put("_zipdll.dll", "zip v2");
  ASSERT_TRUE(winport::CreateFolders(kFolder + "\\zipdll.dll\\in-use").ok());  // a folder in its place

  const Replacement result = ReplaceLauncherFiles(kFolder);

  EXPECT_TRUE(result.replaced.empty());
  EXPECT_EQ(result.failed, std::vector<std::string>{"zipdll.dll"});
  EXPECT_EQ(Read("_zipdll.dll"), "zip v2");
}

TEST_F(PatchwellTest, TheProgramReplacesTheLauncherAndStartsItWithSlashR) {
  Put("Bootline.exe", "launcher v1");
  const fs::path bin = fs::path(winport::GetModuleFileName()).parent_path();
  // The new launcher arrives as plain data, not yet a program.
  const std::string program =
      winport::GetFileSystem().ReadWholeFile(bin / "bootline_record_reader", winport::FileMode::kShared).value_or("");
  ASSERT_FALSE(program.empty());
  Put("_Bootline.exe", program);

  winport::ProcessOptions options;
  options.command_line = "Patchwell.exe /R";
  const std::optional<winport::ProcessId> updater = winport::StartProcess(options);
  ASSERT_TRUE(updater);
  EXPECT_EQ(winport::WaitForProcess(*updater, 10000), 0);

  // The new launcher, started with "/R", notes that it ran.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!winport::IsFile("C:\\main_program.txt") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(winport::IsFile("C:\\main_program.txt"));
  EXPECT_FALSE(winport::IsFile(kFolder + "\\_Bootline.exe"));
}

}  // namespace
}  // namespace patchwell
