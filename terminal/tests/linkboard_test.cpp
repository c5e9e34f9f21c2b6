/*
 * Checks the link tags and the account list, two files under the sandbox root, and the
 * LinkSnapshot that lets one thread's getters answer from a single read of each. Tests write
 * through the setters or as raw bytes and read back through the getters. Later snapshots may share
 * an earlier read while the file's stamp is unchanged and settled, which SettledFileSystem makes
 * visible by counting reads. An account file must be readable by its owner alone before a getter
 * will use it.
 */
#include "terminal/linkboard/linkboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <thread>

#include "test_support.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

class LinkboardTest : public SandboxTest {};

TEST_F(LinkboardTest, LinkTagsPersistInTheRunTimePath) {
  EXPECT_EQ(VQLink_GetLinkTagData(kSharedMainKey, "TRADESTATION"), "");
  ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "TRADESTATION", "1"), 1);
  ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "USER_ID", winport::cp949(u8"사용자1")), 1);
  EXPECT_EQ(VQLink_GetLinkTagData(kSharedMainKey, "TRADESTATION"), "1");
  // The tag stored as USER_ID is found as user_id: letter case does not matter.
  EXPECT_EQ(VQLink_GetLinkTagData("sharedmainkey", "user_id"), winport::cp949(u8"사용자1"));
  EXPECT_TRUE(std::filesystem::exists(root() / "C" / "Terminal" / "System" / "VQLink.ini"));
}

TEST_F(LinkboardTest, AccountLinesAreReadFieldByField) {
  // Written by hand as another program of the terminal may leave them.
  const struct {
    const char* name;
    const char* bytes;
    int count;
    // The second account's fields are compared only when count is at least 2, so the empty file's
    // values here are not used.
    const char* second_name;
    const char* second_password;
  } kCases[] = {
      {"line feeds", "1111111131\tA\t1\n2222222231\tB\t2\n", 2, "B", "2"},
      {"CR LF and no last break", "1111111131\tA\t1\r\n2222222231\tB\t2", 2, "B", "2"},
      {"blank lines between", "\n1111111131\tA\t1\n\r\n\n2222222231\tB\t2\n\n", 2, "B", "2"},
      {"fields missing", "1111111131\n2222222231\tB\n", 2, "B", ""},
      {"a field too many", "1111111131\tA\t1\n2222222231\tB\t2\textra\n", 2, "B", "2"},
      {"an empty password", "1111111131\tA\t\n2222222231\t\t\n", 2, "", ""},
      {"empty file", "", 0, "", ""},
  };
  const std::filesystem::path file = std::filesystem::path("C") / "Terminal" / "user" / "accounts.dat";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteHostFile(file, c.bytes);
    // The getters treat a file others can read as if it held no accounts, so the mode has to be
    // 0600 before the first of them runs.
    ASSERT_EQ(::chmod((root() / file).c_str(), 0600), 0);
    EXPECT_EQ(VQLink_GetAccountCount(), c.count);
    if (c.count < 2) continue;
    // Indexes start at 0, so 1 is the second account. In the case with blank lines, neither an
    // empty line nor a lone CR LF takes up an index.
    EXPECT_EQ(VQLink_GetAccount(1), "2222222231");
    EXPECT_EQ(VQLink_GetAccountName("2222222231", 1), c.second_name);
    // A missing password field reads as empty, and a fourth field is ignored and not joined to the
    // password.
    EXPECT_EQ(VQLink_GetAccountSavePassword("2222222231"), c.second_password);
  }
}

TEST_F(LinkboardTest, AccountsComeFromTheOwnerOnlyFile) {
  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", winport::cp949(u8"홍길동"), "1111"},
                                {"7654321031", "B", "0"},
                                {"12345678", "C", ""}}));
  const auto file = root() / "C" / "Terminal" / "user" / "accounts.dat";
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries; 0600 is
  // read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(VQLink_GetAccountCount(), 3);
  EXPECT_EQ(VQLink_GetAccount(1), "7654321031");
  // Three accounts have the indexes 0 to 2, so 3 is the first one past the end. Out of range on
  // either side gives an empty string.
  EXPECT_EQ(VQLink_GetAccount(3), "");
  EXPECT_EQ(VQLink_GetAccount(-1), "");
  // Dashes do not count in the comparison: 123-45-67831 finds 1234567831.
  EXPECT_EQ(VQLink_GetAccountName("123-45-67831", 1), winport::cp949(u8"홍길동"));
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111");
  // "0" is a password like any other text and must stay distinct from the empty answer for an
  // unknown account.
  EXPECT_EQ(VQLink_GetAccountSavePassword("7654321031"), "0");
  EXPECT_EQ(VQLink_GetAccountSavePassword("9999999931"), "");
  EXPECT_EQ(VQLink_GetAccountSavePassword(""), "");
}

TEST_F(LinkboardTest, AnAccountsFileOthersCanReadIsRefused) {
  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "1111"}}));
  const auto file = root() / "C" / "Terminal" / "user" / "accounts.dat";
  // Only the mode changes here, not the contents, so the count of 0 below can come from nothing
  // but the permission check.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_EQ(VQLink_GetAccountCount(), 0);
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "");
}

TEST_F(LinkboardTest, ASnapshotAnswersItsThreadFromOneReadOfEachFile) {
  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "1111"}}));
  ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "MEDIA_CODE", "07"), 1);
  {
    const LinkSnapshot snapshot;
    EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111");  // each file is read here
    EXPECT_EQ(VQLink_GetMaeCheGB(0), "07");
    // Both files change while the snapshot is open. Its thread must go on seeing 1111, one account
    // and 07, or values taken at different moments could be mixed in one piece of work.
    ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "2222"}, {"7654321031", "B", "3333"}}));
    ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "MEDIA_CODE", "09"), 1);
    EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111");
    EXPECT_EQ(VQLink_GetAccountCount(), 1);
    EXPECT_EQ(VQLink_GetMaeCheGB(0), "07");
    {
      // A nested snapshot joins the outer one. Had it read the file for itself, the answer would
      // be 2222.
      const LinkSnapshot inner;
      EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111") << "the outer read answers";
    }
    EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111") << "the inner one's end changes nothing";
    std::string other_thread;
    // A snapshot holds for the thread that made it, so a second thread reads the file and gets
    // 2222. join comes before the comparison because the thread writes other_thread by reference.
    std::thread([&] { other_thread = VQLink_GetAccountSavePassword("1234567831"); }).join();
    EXPECT_EQ(other_thread, "2222");
  }
  // With the outer snapshot gone, the getters see what was saved while it was open.
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "2222");
  EXPECT_EQ(VQLink_GetAccountCount(), 2);
  EXPECT_EQ(VQLink_GetMaeCheGB(0), "09");

  const auto file = root() / "C" / "Terminal" / "user" / "accounts.dat";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  // The same contents were answered while the mode was 0600. That earlier answer must not stand in
  // for a file whose mode has changed since.
  const LinkSnapshot refused;
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "") << "a file others can read is refused here as well";
}

TEST_F(LinkboardTest, ASnapshotFindsAnAccountAsAFileReadDoes) {
  // Numbers written with dashes and blanks, and one number twice: the first wins.
  ASSERT_TRUE(SaveLinkAccounts({{"123-45-67831", "A", "1111"},
                                {" 7654321031 ", "B", "2222"},
                                {"1234567831", "C", "3333"}}));
  const struct {
    const char* asked;
    const char* password;
  } cases[] = {
      {"1234567831", "1111"}, {"12345678-31", "1111"}, {"7654321031", "2222"},
      {" 765-43-21031", "2222"}, {"9999999931", ""},   {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // Each number is asked without a snapshot first and then twice within one, so both ways of
    // searching must agree. For example " 765-43-21031" loses its blank and dashes, becomes
    // 7654321031 and matches the entry saved with blanks round it.
    EXPECT_EQ(VQLink_GetAccountSavePassword(c.asked), c.password);
    const LinkSnapshot snapshot;
    EXPECT_EQ(VQLink_GetAccountSavePassword(c.asked), c.password);
    EXPECT_EQ(VQLink_GetAccountSavePassword(c.asked), c.password) << "asked again of the same snapshot";
  }
}

// The real files, with every read counted and every stamp settled, as
// stamps are once a file's last change is older than a clock tick.
class SettledFileSystem final : public winport::FileSystem {
 public:
  // at() throws for a path that is not in the map, and operator[] is not available in a const
  // method, so a file not read yet is answered with 0 first.
  int reads(const std::filesystem::path& file) const { return reads_.count(file) ? reads_.at(file) : 0; }

  winport::FileResult<std::string> ReadWholeFile(const std::filesystem::path& file, winport::FileMode mode) override {
    // Counted before the read, so a read that fails is counted as well.
    ++reads_[file];
    return real_.ReadWholeFile(file, mode);
  }
  winport::FileResult<winport::FileStamp> Stamp(const std::filesystem::path& file) override {
    winport::FileResult<winport::FileStamp> stamp = real_.Stamp(file);
    // Marking the stamp settled lets a test see a read being reused without waiting for a clock
    // tick to pass. A failed result holds no stamp to mark and is passed on as it is.
    if (stamp.ok()) stamp->settled = true;
    return stamp;
  }
  // This and the overrides below only forward, so saves, renames and locks act on the real files
  // in the sandbox.
  winport::FileResult<std::unique_ptr<winport::WritableFile>> OpenForWriting(const std::filesystem::path& file,
                                                                             winport::FileMode mode,
                                                                             winport::OpenFor how) override {
    return real_.OpenForWriting(file, mode, how);
  }
  winport::FileStatus Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_.Rename(from, to);
  }
  winport::FileStatus RemoveFile(const std::filesystem::path& file) override { return real_.RemoveFile(file); }
  winport::FileStatus CreateFolders(const std::filesystem::path& folder) override {
    return real_.CreateFolders(folder);
  }
  winport::FileResult<std::uint64_t> FileSize(const std::filesystem::path& file) override {
    return real_.FileSize(file);
  }
  winport::FileKind KindOf(const std::filesystem::path& file) override { return real_.KindOf(file); }
  winport::FileResult<std::unique_ptr<winport::FileLock>> LockFile(const std::filesystem::path& file, bool exclusive,
                                                                   winport::LockWait wait) override {
    return real_.LockFile(file, exclusive, wait);
  }

 private:
  winport::RealFileSystem real_;
  // Keyed by the path as it was passed in; a test must ask with an equal path or it gets 0.
  std::map<std::filesystem::path, int> reads_;
};

TEST_F(LinkboardTest, SnapshotsShareOneReadOfAFileUntilItIsReplaced) {
  auto files = std::make_shared<SettledFileSystem>();
  // The test keeps its own shared pointer to the installed file system, so it can go on asking for
  // the counts.
  const winport::testing::ScopedFileSystem installed(files);
  const auto accounts = root() / "C" / "Terminal" / "user" / "accounts.dat";
  const auto tags = root() / "C" / "Terminal" / "System" / "VQLink.ini";
  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "1111"}}));
  ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "MEDIA_CODE", "07"), 1);
  // The snapshot lives for one call, so each call opens a new one. The joined answer is built
  // before it ends, for example 1111/07.
  const auto read_in_a_snapshot = [] {
    const LinkSnapshot snapshot;
    return VQLink_GetAccountSavePassword("1234567831") + "/" + VQLink_GetMaeCheGB(0);
  };
  EXPECT_EQ(read_in_a_snapshot(), "1111/07");
  // Saving may read the files too, so the counts are taken after the first snapshot and only their
  // growth is judged, not their absolute value.
  const int account_reads = files->reads(accounts);
  const int tag_reads = files->reads(tags);
  EXPECT_EQ(read_in_a_snapshot(), "1111/07");
  EXPECT_EQ(files->reads(accounts), account_reads) << "the unchanged file is not read again";
  EXPECT_EQ(files->reads(tags), tag_reads);

  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "2222"}}));  // same size, a new file
  ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "MEDIA_CODE", "09"), 1);
  EXPECT_EQ(read_in_a_snapshot(), "2222/09");

  // Another sandbox's file of the same name is its own.
  {
    const winport::testing::ScopedSandbox other;
    ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "3333"}}));
    EXPECT_EQ(read_in_a_snapshot(), "3333/01") << "its tags file is missing: the default media code";
  }
  // Back in the first sandbox its own values answer again; nothing read in the other one, neither
  // 3333 nor 01, may remain.
  EXPECT_EQ(read_in_a_snapshot(), "2222/09");
}

TEST_F(LinkboardTest, AFileJustWrittenInPlaceIsReadAgain) {
  // Written in place with the same size inside one clock tick, the file may
  // keep its stamp: until its change settles it is read every time.
  const std::filesystem::path file = std::filesystem::path("C") / "Terminal" / "user" / "accounts.dat";
  // Each password has four characters, so the file keeps its size from round to round and the size
  // cannot give the change away.
  for (const char* password : {"1111", "2222", "3333"}) {
    SCOPED_TRACE(password);
    WriteHostFile(file, std::string("1234567831\tA\t") + password + "\n");
    ASSERT_EQ(::chmod((root() / file).c_str(), 0600), 0);
    const LinkSnapshot snapshot;
    EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), password);
  }
}

TEST_F(LinkboardTest, AccountsThatCannotBeSavedLeaveTheSavedOnes) {
  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "1111"}}));
  const auto folder = root() / "C" / "Terminal" / "user";
  const auto faults = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(faults);
  // A save that fails at the rename must leave the old file whole, so the new contents may not go
  // into accounts.dat directly.
  faults->FailRenameOnto(folder / "accounts.dat");
  EXPECT_FALSE(SaveLinkAccounts({{"7654321031", "B", "2222"}}));
  faults->Clear();
  // Only 10 bytes fit, which the account number alone uses up, so this save fails while writing
  // and not at the rename.
  faults->FillDiskAfter(folder, 10);
  EXPECT_FALSE(SaveLinkAccounts({{"7654321031", "B", "2222"}}));
  faults->Clear();

  EXPECT_EQ(VQLink_GetAccountCount(), 1);
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111");
  // Counts the folder's entries: the one expected is accounts.dat, and a leftover of either failed
  // save would make it more.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST_F(LinkboardTest, WindowIdsAreStablePerWindowAndFreshForNone) {
  // Both windows live to the end of the test, so their handles differ and the ids can be compared.
  RecordingWindow a{kTestWindowClass}, b{kTestWindowClass};
  const BYTE id_a = VQLink_GetNewMajorID(a.hwnd());
  EXPECT_EQ(VQLink_GetNewMajorID(a.hwnd()), id_a);
  EXPECT_NE(VQLink_GetNewMajorID(b.hwnd()), id_a);
  // Without a window there is nothing to tie an id to, so two calls in a row must give different
  // ones.
  const BYTE none1 = VQLink_GetNewMajorID(0);
  const BYTE none2 = VQLink_GetNewMajorID(0);
  EXPECT_NE(none1, none2);
  // A BYTE has 256 values, so 600 calls must come round to used ids again; 0 has to be left out
  // each time.
  for (int i = 0; i < 600; ++i) ASSERT_NE(VQLink_GetNewMajorID(0), 0);
}

TEST_F(LinkboardTest, MediaCodeHasADefaultAndFollowsItsTag) {
  // No tag has been set yet, so this is the default. Once MEDIA_CODE is written the tag answers
  // instead.
  EXPECT_EQ(VQLink_GetMaeCheGB(1), "01");
  VQLink_SetLinkTagData(kSharedMainKey, "MEDIA_CODE", "TS");
  EXPECT_EQ(VQLink_GetMaeCheGB(0), "TS");
}

TEST_F(LinkboardTest, RunTimePathLosesItsTrailingSeparator) {
  // The literals escape each backslash: the path ends in one separator going in and in none coming
  // out.
  SetRunTimePath("C:\\Other\\");
  EXPECT_EQ(GetRunTimePath(), "C:\\Other");
}

}  // namespace
}  // namespace terminal
