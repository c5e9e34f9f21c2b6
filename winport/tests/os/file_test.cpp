// Files through the file layer: the real file system's main paths and
// errors, and what a full disk, a short write, a failed rename or an
// unreadable file leave behind.
#include "winport/os/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winport/os/path.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/temp_sandbox.h"

namespace winport {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileSystem;
using testing::ScopedFileSystem;

// Gives the permission bits with setuid, setgid and sticky, and masks off the file type. A file
// that cannot be examined gives 0, so a comparison with 0600 fails.
mode_t Permissions(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// The mask can be read only by setting it, so it is set to 0 for a moment and put back. It belongs
// to the whole process: a file created by another thread in between would get wider permissions.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The names in a host folder.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileTest : public testing::TempSandboxTest {};

TEST_F(FileTest, AWholeFileIsWrittenAndReadBackThroughItsWindowsPath) {
  ASSERT_TRUE(WriteFileAtomically("C:\\Data\\Sub\\Prices.txt", "first", FileMode::kShared).ok());
  EXPECT_EQ(ReadHostFile("C/Data/Sub/Prices.txt"), "first") << "missing folders are created";
  // The length is given because the text holds a zero: 3 + 1 + 5 + 2 = 11 bytes, where the literal
  // alone would end after "two".
  const std::string bytes("two\0lines\r\n", 11);
  // This write uses slashes and other case; it has to replace the same host file, whose first
  // spelling stays.
  ASSERT_TRUE(WriteFileAtomically("c:/data/SUB/prices.TXT", bytes, FileMode::kShared).ok());

  const FileResult<std::string> read = ReadWholeFile("C:\\DATA\\sub\\Prices.txt");
  ASSERT_TRUE(read.ok()) << read.status().ToString();
  EXPECT_EQ(*read, bytes) << "every byte, in whatever case the path is given";
  EXPECT_EQ(Entries(root() / "C" / "Data" / "Sub"), std::vector<std::string>{"Prices.txt"})
      << "no temporary file is left";
  EXPECT_EQ(FileSize("C:\\Data\\Sub\\Prices.txt").value_or(0), bytes.size());
  EXPECT_TRUE(IsFile("C:\\Data\\Sub\\Prices.txt"));
  EXPECT_FALSE(IsFolder("C:\\Data\\Sub\\Prices.txt"));
  EXPECT_TRUE(IsFolder("C:\\data"));
  EXPECT_FALSE(IsFile("C:\\Data\\Missing.txt"));
  EXPECT_FALSE(IsFolder("C:\\Data\\Missing"));
}

TEST_F(FileTest, AppendingCreatesTheFileAndItsFoldersAndCountsWhatWasWritten) {
  // No append here could count 99 bytes, so the check shows that the call set the value.
  std::size_t written = 99;
  ASSERT_TRUE(AppendToFile("C:\\Logs\\today.log", "one\r\n", FileMode::kShared, &written).ok());
  EXPECT_EQ(written, 5u);
  ASSERT_TRUE(AppendToFile("C:\\Logs\\today.log", "two\r\n", FileMode::kShared).ok());
  EXPECT_EQ(ReadHostFile("C/Logs/today.log"), "one\r\ntwo\r\n");
}

TEST_F(FileTest, AFileOpenForAppendingIsWrittenFromItsStartOnceTruncated) {
  auto file = GetFileSystem().OpenForWriting(root() / "journal", FileMode::kOwnerOnly, OpenFor::kAppending);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE((*file)->Append("first record").ok());
  ASSERT_TRUE((*file)->Truncate().ok());
  // Were the old position kept, these four bytes would land at offset 12, after a gap of zeros.
  ASSERT_TRUE((*file)->Append("next").ok());
  EXPECT_EQ(ReadHostFile("journal"), "next");
}

TEST_F(FileTest, NewFilesTakeThePermissionsOfTheirMode) {
  // Shared and program files follow the umask of the process: a mask of 027 turns 0644 into 0640
  // and 0755 into 0750. Owner-only files stay at 0600 under the same mask.
  const mode_t mask = CurrentUmask();
  struct Case {
    const char* name;
    FileMode mode;
    mode_t bits;
  } cases[] = {
      {"settings and logs: the platform's default", FileMode::kShared, static_cast<mode_t>(0644 & ~mask)},
      {"credentials and registrations", FileMode::kOwnerOnly, 0600},
      {"programs", FileMode::kProgram, static_cast<mode_t>(0755 & ~mask)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileAtomically("C:\\whole", "x", c.mode).ok());
    EXPECT_EQ(Permissions(root() / "C" / "whole"), c.bits) << "replaced whole";
    // The name must be free again, or the next mode would meet an existing file and not a new one.
    ASSERT_TRUE(RemoveFile("C:\\whole").ok());
    ASSERT_TRUE(AppendToFile("C:\\appended", "x", c.mode).ok());
    EXPECT_EQ(Permissions(root() / "C" / "appended"), c.bits) << "created by appending";
    ASSERT_TRUE(RemoveFile("C:\\appended").ok());
  }
}

TEST_F(FileTest, AnOwnerOnlyWriteClosesAFileThatWasOpenToOthers) {
  // Both ways of writing must narrow the permissions: a replacement brings a new file, while an
  // append goes on in the old one.
  for (const bool atomically : {true, false}) {
    SCOPED_TRACE(atomically ? "replaced whole" : "appended to");
    WriteHostFile("C/accounts.dat", "old\n");
    // Set by hand, so that each round starts from a file others can read, although the round
    // before left it at 0600.
    ASSERT_EQ(::chmod((root() / "C" / "accounts.dat").c_str(), 0644), 0);
    const FileStatus status = atomically ? WriteFileAtomically("C:\\accounts.dat", "new\n", FileMode::kOwnerOnly)
                                         : AppendToFile("C:\\accounts.dat", "new\n", FileMode::kOwnerOnly);
    ASSERT_TRUE(status.ok()) << status.ToString();
    EXPECT_EQ(Permissions(root() / "C" / "accounts.dat"), 0600u);
  }
}

TEST_F(FileTest, AnOwnerOnlyReadRefusesAFileOthersCanReachOrALink) {
  WriteHostFile("C/open.dat", "secret");
  // Reading by the group is already enough for a refusal.
  ASSERT_EQ(::chmod((root() / "C" / "open.dat").c_str(), 0640), 0);
  WriteHostFile("C/closed.dat", "secret");
  ASSERT_EQ(::chmod((root() / "C" / "closed.dat").c_str(), 0600), 0);
  // The link leads to the 0600 file that is read without trouble, so its refusal comes from being
  // a link and not from the target's permissions.
  fs::create_symlink(root() / "C" / "closed.dat", root() / "C" / "link.dat");

  EXPECT_EQ(ReadWholeFile("C:\\closed.dat", FileMode::kOwnerOnly).value_or("refused"), "secret");
  for (const char* refused : {"C:\\open.dat", "C:\\link.dat"}) {
    SCOPED_TRACE(refused);
    const FileResult<std::string> read = ReadWholeFile(refused, FileMode::kOwnerOnly);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.value(), "") << "nothing of the file is handed out";
    EXPECT_NE(read.status().error_number(), 0);
    EXPECT_EQ(ReadWholeFile(refused).value_or("refused"), "secret") << "a shared read takes it";
  }
  EXPECT_NE(ReadWholeFile("C:\\open.dat", FileMode::kOwnerOnly).status().ToString().find("owner-only"),
            std::string::npos);
}

TEST_F(FileTest, FailuresNameTheStepTheFileAndTheReason) {
  WriteHostFile("C/plain", "a file where a folder is expected");
  fs::create_directories(root() / "C" / "folder");
  // A failed status must carry the error number and a piece of text: the step ("size of "), the
  // path or the system's reason. An error_number of 0 means that the number is not checked, as for
  // CreateFolders.
  struct Case {
    const char* name;
    std::function<FileStatus()> call;
    int error_number;
    const char* text;
  } cases[] = {
      {"reading a missing file", [] { return ReadWholeFile("C:\\missing.ini").status(); }, ENOENT,
       "/C/missing.ini: No such file or directory"},
      {"reading a folder", [] { return ReadWholeFile("C:\\folder").status(); }, EISDIR, "Is a directory"},
      {"the size of a folder", [] { return FileSize("C:\\folder").status(); }, EISDIR, "size of "},
      {"removing a missing file", [] { return RemoveFile("C:\\missing.ini"); }, ENOENT, "remove "},
      {"writing below a file", [] { return WriteFileAtomically("C:\\plain\\a.ini", "x", FileMode::kShared); },
       ENOTDIR, "Not a directory"},
      {"appending below a file", [] { return AppendToFile("C:\\plain\\a.log", "x", FileMode::kShared); }, ENOTDIR,
       "Not a directory"},
      {"a folder where a file is", [] { return CreateFolders("C:\\plain\\sub"); }, 0, "create folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileStatus status = c.call();
    EXPECT_FALSE(status.ok());
    if (c.error_number != 0) {
      EXPECT_EQ(status.error_number(), c.error_number) << status.ToString();
    }
    EXPECT_NE(status.ToString().find(c.text), std::string::npos) << status.ToString();
  }
  EXPECT_TRUE(ReadWholeFile("C:\\missing.ini").status().not_found());
  EXPECT_EQ(FileStatus().ToString(), "ok");
  EXPECT_EQ(ReadHostFile("C/plain"), "a file where a folder is expected");
}

TEST_F(FileTest, RemovingTakesAFileOrAnEmptyFolder) {
  WriteHostFile("C/Work/a.txt", "a");
  EXPECT_FALSE(RemoveFile("C:\\Work").ok()) << "not empty";
  // The folder can go once its only file is gone. Both are named here in a case other than the
  // host's.
  ASSERT_TRUE(RemoveFile("C:\\Work\\A.TXT").ok());
  ASSERT_TRUE(RemoveFile("C:\\work").ok());
  EXPECT_FALSE(fs::exists(root() / "C" / "Work"));
  ASSERT_TRUE(CreateFolders("C:\\Made\\Deep").ok());
  EXPECT_TRUE(CreateFolders("C:\\Made\\Deep").ok()) << "a folder that exists is success";
  EXPECT_TRUE(IsFolder("C:\\Made\\Deep"));
}

// ---- Faults -------------------------------------------------------------------

TEST_F(FileTest, AStampTellsAReplacedFileFromTheSameOne) {
  FileSystem& files = GetFileSystem();
  const fs::path file = root() / "stamp.txt";
  ASSERT_TRUE(files.WriteFileAtomically(file, "1111", FileMode::kShared).ok());
  const FileResult<FileStamp> first = files.Stamp(file);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->size, 4u);
  EXPECT_EQ(*files.Stamp(file), *first);

  // Both texts are four bytes long, so the size cannot tell them apart; the stamp has to hold
  // something more about the file.
  ASSERT_TRUE(files.WriteFileAtomically(file, "2222", FileMode::kShared).ok());
  const FileResult<FileStamp> replaced = files.Stamp(file);
  ASSERT_TRUE(replaced.ok());
  EXPECT_FALSE(*replaced == *first) << "the same size, but another file";

  const FileResult<FileStamp> missing = files.Stamp(root() / "missing.txt");
  EXPECT_TRUE(missing.status().not_found());
}

// Runs the file layer on a FaultyFileSystem, which writes as usual until a test sets a fault.
// Faults are given by host path.
class FileFaultTest : public testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    WriteHostFile("C/Data/settings.ini", kOld);
  }

  static constexpr const char* kOld = "[old]\r\nkey=value\r\n";
  // Declared before installed_, which is built from it. On destruction installed_ goes first, so
  // the earlier file system is back before faults_ gives up its share.
  const std::shared_ptr<FaultyFileSystem> faults_ = std::make_shared<FaultyFileSystem>();
  const ScopedFileSystem installed_{faults_};
};

TEST_F(FileFaultTest, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile) {
  // Larger than every limit in the cases, so a disk that takes 5000 bytes fails with part of the
  // new content already written.
  const std::string big(100000, 'n');
  struct Case {
    const char* name;
    // Gets the folder to put the fault on. In the third case parent_path twice leads from C/Data
    // up to the sandbox root, so the fault lies above the file's folder.
    std::function<void(FaultyFileSystem&, const fs::path& folder)> fault;
    int error_number;
  } cases[] = {
      {"the disk is full before the first byte",
       [](FaultyFileSystem& f, const fs::path& folder) { f.FillDiskAfter(folder, 0); }, ENOSPC},
      {"the disk fills half-way", [](FaultyFileSystem& f, const fs::path& folder) { f.FillDiskAfter(folder, 5000); },
       ENOSPC},
      {"the disk that fills is the whole sandbox",
       [](FaultyFileSystem& f, const fs::path& folder) { f.FillDiskAfter(folder.parent_path().parent_path(), 1); },
       ENOSPC},
      {"the rename fails",
       [](FaultyFileSystem& f, const fs::path& folder) { f.FailRenameOnto(folder / "settings.ini"); }, EIO},
      {"the folder cannot be written",
       [](FaultyFileSystem& f, const fs::path& folder) { f.MakeUnwritable(folder, EROFS); }, EROFS},
  };
  const fs::path folder = root() / "C" / "Data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault(*faults_, folder);
    const FileStatus status = WriteFileAtomically("C:\\Data\\settings.ini", big, FileMode::kShared);
    // Lifted before the checks, so that they see the real files and the next case starts with its
    // own fault alone.
    faults_->Clear();
    EXPECT_EQ(status.error_number(), c.error_number) << status.ToString();
    EXPECT_EQ(ReadHostFile("C/Data/settings.ini"), kOld);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
  }
  ASSERT_TRUE(WriteFileAtomically("C:\\Data\\settings.ini", big, FileMode::kShared).ok());
  EXPECT_EQ(ReadHostFile("C/Data/settings.ini"), big) << "a write after the faults goes through";
}

TEST_F(FileFaultTest, ShortWritesLoseNothing) {
  // The numbers change along the text, so a piece lost or written twice shows. It is 10 * 2 + 90 *
  // 3 + 900 * 4 = 3890 bytes, which at 7 bytes a write takes at least 556 writes.
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += std::to_string(i) + ",";
  faults_->ShortenWrites(root() / "C", 7);
  ASSERT_TRUE(WriteFileAtomically("C:\\Data\\settings.ini", bytes, FileMode::kShared).ok());
  EXPECT_EQ(ReadHostFile("C/Data/settings.ini"), bytes);
  std::size_t written = 0;
  ASSERT_TRUE(AppendToFile("C:\\Data\\settings.ini", "tail", FileMode::kShared, &written).ok());
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(ReadHostFile("C/Data/settings.ini"), bytes + "tail");
}

TEST_F(FileFaultTest, AnAppendToAFullDiskSaysHowMuchReachedTheFile) {
  // Four more bytes fit: of "abcdefgh" the first four reach the file, and the rest gives ENOSPC.
  faults_->FillDiskAfter(root(), 4);
  std::size_t written = 99;
  const FileStatus status = AppendToFile("C:\\Data\\settings.ini", "abcdefgh", FileMode::kShared, &written);
  EXPECT_EQ(status.error_number(), ENOSPC);
  EXPECT_NE(status.ToString().find("No space left on device"), std::string::npos) << status.ToString();
  EXPECT_EQ(written, 4u);
  // An append, unlike a replacement, works on the file itself, so the part that fit stays behind
  // the old text. The count tells a caller where the rest begins.
  EXPECT_EQ(ReadHostFile("C/Data/settings.ini"), std::string(kOld) + "abcd");
}

TEST_F(FileFaultTest, AnUnreadableFileIsReportedAndLeftAsItIs) {
  faults_->MakeUnreadable(MapPath("C:\\Data\\settings.ini"));
  const FileResult<std::string> read = ReadWholeFile("C:\\Data\\settings.ini");
  EXPECT_EQ(read.status().error_number(), EACCES);
  // A file that exists but cannot be read must not pass for a missing one, or a caller might start
  // it afresh and lose its content.
  EXPECT_FALSE(read.status().not_found());
  EXPECT_EQ(ReadWholeFile("C:\\Data\\other.ini").status().error_number(), ENOENT) << "a neighbour reads as usual";
  EXPECT_EQ(ReadHostFile("C/Data/settings.ini"), kOld);
}

TEST_F(FileFaultTest, AFaultCoversItsPathAndWhatIsBelowItOnly) {
  // "Dat" begins "Data" as text but is another path component, so faults have to be matched by
  // whole components.
  faults_->MakeUnwritable(root() / "C" / "Dat");
  // Joining with an empty name ends the path in a separator; the fault has to cover what is below
  // all the same.
  faults_->MakeUnwritable(root() / "C" / "Logs" / "");
  EXPECT_TRUE(AppendToFile("C:\\Data\\x.txt", "x", FileMode::kShared).ok()) << "a name that only starts alike";
  EXPECT_FALSE(AppendToFile("C:\\Dat", "x", FileMode::kShared).ok());
  EXPECT_FALSE(AppendToFile("C:\\Logs\\deep\\x.log", "x", FileMode::kShared).ok());
}

TEST(ScopedFileSystemTest, PutsBackTheFileSystemThatWasThere) {
  FileSystem* const before = &GetFileSystem();
  {
    const auto faults = std::make_shared<FaultyFileSystem>();
    const ScopedFileSystem installed(faults);
    EXPECT_EQ(&GetFileSystem(), faults.get());
    {
      const auto inner = std::make_shared<FaultyFileSystem>();
      // The inner scope has to remember the outer faulty file system, not the first one, so that
      // leaving the scopes steps back one at a time.
      const ScopedFileSystem nested(inner);
      EXPECT_EQ(&GetFileSystem(), inner.get());
    }
    EXPECT_EQ(&GetFileSystem(), faults.get());
  }
  EXPECT_EQ(&GetFileSystem(), before);
}

}  // namespace
}  // namespace winport
