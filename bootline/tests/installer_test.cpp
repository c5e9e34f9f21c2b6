/*
 * Runs the install steps against a sandboxed C: drive and checks the files, registry values, log
 * lines and status texts they leave. A typical test writes a list built with Line, uses Put to
 * place an old copy beside a new one whose name starts with an underscore, calls the step with
 * host_ and reads the outcome back through Get and Count. host_ gathers its log, status texts and
 * pump count over the whole test, so a second run has to clear the log before lines are counted
 * again. HoldingFileSystem takes over where a deletion has to fail.
 */
#include "install/installer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_install_host.h"
#include "sandbox.h"
#include "winport/os/clock.h"
#include "winport/com/com_registration.h"
#include "winport/os/path.h"
#include "winport/os/registry.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;

// Builds one list entry in fixed columns: the path padded to 64, the checksum text, then the size
// right-aligned in 12. "tool.exe" with "new tool" gives 8 characters and 56 spaces, the checksum,
// then 11 spaces and "8". The precision argument bounds the read, since a string_view need not end
// in a null.
std::string Line(std::string_view path, std::string_view content) {
  return winport::Format("%-64.*s%s%12zu\r\n", static_cast<int>(path.size()), path.data(),
                         CrcText(PaddedCrc32(content)).c_str(), content.size());
}

// A file held open by a running program: deleting it fails until the
// program has ended, which happens after a given number of attempts.
class HoldingFileSystem final : public winport::FileSystem {
 public:
  // The path must be spelled as the installer passes it to RemoveFile, because the two are
  // compared as paths and not resolved to the same file.
  void Hold(const fs::path& file, int attempts) {
    held_ = file;
    attempts_left_ = attempts;
  }
  int attempts_left() const { return attempts_left_; }

  winport::FileResult<std::string> ReadWholeFile(const fs::path& file, winport::FileMode expected) override {
    return real_.ReadWholeFile(file, expected);
  }
  winport::FileResult<std::unique_ptr<winport::WritableFile>> OpenForWriting(const fs::path& file,
                                                                             winport::FileMode mode,
                                                                             winport::OpenFor how) override {
    return real_.OpenForWriting(file, mode, how);
  }
  winport::FileStatus Rename(const fs::path& from, const fs::path& to) override { return real_.Rename(from, to); }
  winport::FileStatus RemoveFile(const fs::path& file) override {
    // A positive count drops by one per refusal, so a hold of 3 refuses three times and the fourth
    // call reaches the real file system. A negative count is never changed and therefore refuses
    // for good.
    if (file == held_ && attempts_left_ != 0) {
      if (attempts_left_ > 0) --attempts_left_;
      return winport::FileStatus::Error(EBUSY, "remove", file);
    }
    return real_.RemoveFile(file);
  }
  winport::FileStatus CreateFolders(const fs::path& folder) override { return real_.CreateFolders(folder); }
  winport::FileResult<std::uint64_t> FileSize(const fs::path& file) override { return real_.FileSize(file); }
  winport::FileResult<winport::FileStamp> Stamp(const fs::path& file) override { return real_.Stamp(file); }
  winport::FileKind KindOf(const fs::path& file) override { return real_.KindOf(file); }
  winport::FileResult<std::unique_ptr<winport::FileLock>> LockFile(const fs::path& file, bool exclusive,
                                                                   winport::LockWait wait) override {
    return real_.LockFile(file, exclusive, wait);
  }

 private:
  winport::RealFileSystem real_;
  fs::path held_;
  int attempts_left_ = 0;  // -1: held for good
};

// Swaps in a manual clock for the length of each test. SetClock hands back the clock it replaces,
// which has to be kept and restored so that later tests do not inherit the manual one.
class InstallerTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    previous_clock_ = winport::SetClock(std::make_shared<winport::ManualClock>());
  }
  void TearDown() override { winport::SetClock(previous_clock_); }

  // A failed ASSERT here ends Put but not the calling test, which carries on with the file
  // missing.
  void Put(std::string_view windows_path, std::string_view bytes) {
    ASSERT_TRUE(winport::WriteFileAtomically(windows_path, bytes, winport::FileMode::kShared).ok());
  }
  // A failed read gives nullopt, which the tests take as proof that a file is gone; an empty file
  // would give an empty string instead.
  std::optional<std::string> Get(std::string_view windows_path) {
    const auto content = winport::ReadWholeFile(windows_path);
    if (!content.ok()) return std::nullopt;
    return *content;
  }
  long Count(std::string_view line) const {
    return std::count(host_.log.begin(), host_.log.end(), line);
  }

  testing::FakeInstallHost host_;
  std::shared_ptr<winport::Clock> previous_clock_;
};

TEST_F(InstallerTest, OwnFilesReplaceTheirOldCopies) {
  Put("C:\\Quillon\\Bin\\$initrsc.lst",
      Line("tool.exe", "new tool") + Line("bin/lib.dll", "new lib") + Line("Bootline.exe", "new launcher") +
          Line("velcorcheck/vqselfcheck.exe", "new check") + Line("absent.dat", "a") + Line("../x.exe", "x"));
  Put("C:\\Quillon\\Bin\\tool.exe", "old tool");
  Put("C:\\Quillon\\Bin\\_tool.exe", "new tool");
  Put("C:\\Quillon\\Bin\\bin\\_lib.dll", "new lib");
  Put("C:\\Quillon\\Bin\\Bootline.exe", "old launcher");
  Put("C:\\Quillon\\Bin\\_Bootline.exe", "new launcher");
  Put("C:\\Quillon\\VelcorCheck\\vqselfcheck.exe", "old check");
  Put("C:\\Quillon\\VelcorCheck\\_vqselfcheck.exe", "new check");
  host_.running = {"vqselfcheck"};

  EXPECT_EQ(InstallOwnFiles(host_), 1);
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\tool.exe"), "new tool");
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\_tool.exe"), std::nullopt);
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\bin\\lib.dll"), "new lib");
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\Bootline.exe"), "old launcher");
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\_Bootline.exe"), "new launcher");
  EXPECT_EQ(Get("C:\\Quillon\\VelcorCheck\\vqselfcheck.exe"), "old check");
  EXPECT_EQ(Get("C:\\Quillon\\VelcorCheck\\_vqselfcheck.exe"), std::nullopt);
  EXPECT_EQ(Count("Refused list path [../x.exe]"), 1);
}

TEST_F(InstallerTest, AFileInUseIsReplacedOnceItsProgramEnded) {
  auto files = std::make_shared<HoldingFileSystem>();
  winport::testing::ScopedFileSystem scoped(files);
  Put("C:\\Quillon\\Bin\\$initrsc.lst", Line("tool.exe", "new tool"));
  Put("C:\\Quillon\\Bin\\tool.exe", "old tool");
  Put("C:\\Quillon\\Bin\\_tool.exe", "new tool");
  // Set after the files are written, with the mixed slashes that the installer produces when it
  // joins folder and list path.
  files->Hold(winport::MapPath("C:\\Quillon\\Bin/tool.exe"), 3);

  EXPECT_EQ(InstallOwnFiles(host_), 1);
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\tool.exe"), "new tool");
  // Three refusals are logged as failures, while the status is set once per attempt, including the
  // fourth that succeeds: 3 against 4.
  EXPECT_EQ(Count("[C:\\Quillon\\Bin/tool.exe]File ReMove Fail"), 3);
  EXPECT_EQ(Count("SetStatus [C:\\Quillon\\Bin/tool.exe]"), 4);

  // A program that never lets go: 20 attempts, then the step fails.
  Put("C:\\Quillon\\Bin\\_tool.exe", "new tool");
  // The first run used up the underscore copy, so it had to be written again. After the last
  // failed attempt that copy must still be there, leaving the replacement possible on a later run.
  files->Hold(winport::MapPath("C:\\Quillon\\Bin/tool.exe"), -1);
  host_.log.clear();
  EXPECT_EQ(InstallOwnFiles(host_), 0);
  EXPECT_EQ(Count("SetStatus [C:\\Quillon\\Bin/tool.exe]"), 20);
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\_tool.exe"), "new tool");
}

TEST_F(InstallerTest, AMismatchingOwnFileIsRefused) {
  Put("C:\\Quillon\\Bin\\$initrsc.lst", Line("tool.exe", "new tool"));
  Put("C:\\Quillon\\Bin\\tool.exe", "old tool");
  // "bad tool" is as long as "new tool", so the size in the list still matches and the checksum
  // alone has to catch the difference. The refused copy is deleted, the old file stays in use.
  Put("C:\\Quillon\\Bin\\_tool.exe", "bad tool");
  EXPECT_EQ(InstallOwnFiles(host_), 0);
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\tool.exe"), "old tool");
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\_tool.exe"), std::nullopt);
  EXPECT_EQ(Count("[C:\\Quillon\\Bin/_tool.exe]File Check Fail"), 1);
}

// Both cases count as success. The empty log after the cancel shows that the list was not even
// tried, since a missing list would have logged its open error again.
TEST_F(InstallerTest, NothingToInstallWithoutTheListOrAfterACancel) {
  EXPECT_EQ(InstallOwnFiles(host_), 1);
  EXPECT_EQ(Count("C:\\Quillon\\Bin\\$initrsc.lst Open Error."), 1);
  host_.cancelled = true;
  host_.log.clear();
  EXPECT_EQ(InstallOwnFiles(host_), 1);
  EXPECT_TRUE(host_.log.empty());
}

// Covers the four combinations of source and destination. The source must be gone afterwards in
// each; an existing destination wins over it, and without one the source arrives with its
// subfolders.
TEST_F(InstallerTest, TheCheckFolderMovesBesideTheApplication) {
  struct Case {
    bool source, destination;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}, Case{false, false}}) {
    // Each round starts from an empty drive, otherwise a destination left by the round before
    // would change the case under test.
    fs::remove_all(root() / "C");
    if (c.source) WriteHostFile("C/Quillon/Bin/VelcorCheck/sub/a.exe", "from app");
    if (c.destination) WriteHostFile("C/Quillon/VelcorCheck/a.exe", "kept");
    MoveCheckFolder(host_.folders);
    EXPECT_FALSE(fs::exists(root() / "C/Quillon/Bin/VelcorCheck")) << c.source << c.destination;
    if (c.destination) {
      EXPECT_EQ(ReadHostFile("C/Quillon/VelcorCheck/a.exe"), "kept");
    } else if (c.source) {
      EXPECT_EQ(ReadHostFile("C/Quillon/VelcorCheck/sub/a.exe"), "from app");
    }
  }
}

// The files hold plain text that could not be loaded as a library, so success shows that
// registering reads them and runs nothing. PaintX.dll is written in mixed case but listed in lower
// case, to check that the lookup ignores case.
TEST_F(InstallerTest, ControlsAreRegisteredAsDataOnly) {
  for (const char* file : {"bin/a.ocx", "bin/b.dll", "bin/PaintX.dll", "bin/spr32x60.ocx", "vqcommon/t.tlb"}) {
    const std::optional<ListPlace> place = ResolveListPath(file, host_.folders);
    Put(place->full, "MZ not a library");
  }
  const std::vector<std::string> files = {"bin/a.ocx", "bin/b.dll", "bin/paintx.dll", "bin/spr32x60.ocx",
                                          "vqcommon/t.tlb", "bin/missing.ocx"};
  // The list path, forward slash included, is a single key name below Quillon.Controls; only
  // backslashes separate keys.
  const auto registered = [](std::string_view path) {
    return winport::RegReadText(winport::HKEY_LOCAL_MACHINE,
                                std::string(winport::kClassesRootPath) + "\\Quillon.Controls\\" + std::string(path), "");
  };
  // The run without TradeStation has to come first: the key written for spr32x60.ocx by the other
  // run could still be there and hide a wrong registration.
  for (const bool tradestation : {false, true}) {
    host_.log.clear();
    EXPECT_EQ(RegisterControls(host_, files, tradestation), 1);
    EXPECT_EQ(registered("bin/spr32x60.ocx").has_value(), tradestation);
    EXPECT_EQ(host_.log, std::vector<std::string>{"Error Code=2"});
  }
  EXPECT_EQ(registered("bin/a.ocx"), "C:\\Quillon\\Bin/bin/a.ocx");
  EXPECT_EQ(winport::RegReadText(winport::HKEY_LOCAL_MACHINE,
                                 std::string(winport::kClassesRootPath) + "\\Quillon.Controls\\bin/a.ocx", "CRC"),
            CrcText(PaddedCrc32("MZ not a library")));
  EXPECT_TRUE(registered("bin/paintx.dll"));
  EXPECT_TRUE(registered("vqcommon/t.tlb"));
  EXPECT_FALSE(registered("bin/b.dll"));
  EXPECT_EQ(host_.status.back(), winport::cp949(u8"파일을 등록하고 있습니다."));
  // A TradeStation control left out is not counted as considered.
  EXPECT_EQ(host_.pumps, 11);
}

// The list names "screen/A.vqs" and the user copy is a_u.vqs, so the match must add "_u" before
// the extension and ignore case. b_u.vqs stays because its screen is not in the list.
TEST_F(InstallerTest, UserCopiesOfReplacedScreensAreDeleted) {
  Put("C:\\Quillon\\Bin\\screen\\a_u.vqs", "mine");
  Put("C:\\Quillon\\Bin\\screen\\b_u.vqs", "mine too");
  EXPECT_EQ(DeleteUserScreens(host_, {"screen/A.vqs"}), 1);
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\screen\\a_u.vqs"), std::nullopt);
  EXPECT_EQ(Get("C:\\Quillon\\Bin\\screen\\b_u.vqs"), "mine too");
  EXPECT_EQ(host_.status, std::vector<std::string>{winport::cp949(u8"사용자 정의 파일을 삭제중")});
}

}  // namespace
}  // namespace bootline
