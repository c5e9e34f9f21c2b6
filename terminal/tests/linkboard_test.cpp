#include "terminal/linkboard/linkboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <thread>

#include "test_support.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

class LinkboardTest : public SandboxTest {};

TEST_F(LinkboardTest, LinkTagsPersistInTheRunTimePath) {
  EXPECT_EQ(VQLink_GetLinkTagData(kSharedMainKey, "TRADESTATION"), "");
  ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "TRADESTATION", "1"), 1);
  ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "USER_ID", winport::cp949(u8"사용자1")), 1);
  EXPECT_EQ(VQLink_GetLinkTagData(kSharedMainKey, "TRADESTATION"), "1");
  EXPECT_EQ(VQLink_GetLinkTagData("sharedmainkey", "user_id"), winport::cp949(u8"사용자1"));
  EXPECT_TRUE(std::filesystem::exists(root() / "C" / "Terminal" / "System" / "VQLink.ini"));
}

TEST_F(LinkboardTest, AccountLinesAreReadFieldByField) {
  // Written by hand as another program of the terminal may leave them.
  const struct {
    const char* name;
    const char* bytes;
    int count;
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
    ASSERT_EQ(::chmod((root() / file).c_str(), 0600), 0);
    EXPECT_EQ(VQLink_GetAccountCount(), c.count);
    if (c.count < 2) continue;
    EXPECT_EQ(VQLink_GetAccount(1), "2222222231");
    EXPECT_EQ(VQLink_GetAccountName("2222222231", 1), c.second_name);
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
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(VQLink_GetAccountCount(), 3);
  EXPECT_EQ(VQLink_GetAccount(1), "7654321031");
  EXPECT_EQ(VQLink_GetAccount(3), "");
  EXPECT_EQ(VQLink_GetAccount(-1), "");
  EXPECT_EQ(VQLink_GetAccountName("123-45-67831", 1), winport::cp949(u8"홍길동"));
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111");
  EXPECT_EQ(VQLink_GetAccountSavePassword("7654321031"), "0");
  EXPECT_EQ(VQLink_GetAccountSavePassword("9999999931"), "");
  EXPECT_EQ(VQLink_GetAccountSavePassword(""), "");
}

TEST_F(LinkboardTest, AnAccountsFileOthersCanReadIsRefused) {
  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "1111"}}));
  const auto file = root() / "C" / "Terminal" / "user" / "accounts.dat";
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
    ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "2222"}, {"7654321031", "B", "3333"}}));
    ASSERT_EQ(VQLink_SetLinkTagData(kSharedMainKey, "MEDIA_CODE", "09"), 1);
    EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111");
    EXPECT_EQ(VQLink_GetAccountCount(), 1);
    EXPECT_EQ(VQLink_GetMaeCheGB(0), "07");
    {
      const LinkSnapshot inner;
      EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111") << "the outer read answers";
    }
    EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111") << "the inner one's end changes nothing";
    std::string other_thread;
    std::thread([&] { other_thread = VQLink_GetAccountSavePassword("1234567831"); }).join();
    EXPECT_EQ(other_thread, "2222");
  }
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "2222");
  EXPECT_EQ(VQLink_GetAccountCount(), 2);
  EXPECT_EQ(VQLink_GetMaeCheGB(0), "09");

  const auto file = root() / "C" / "Terminal" / "user" / "accounts.dat";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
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
    EXPECT_EQ(VQLink_GetAccountSavePassword(c.asked), c.password);
    const LinkSnapshot snapshot;
    EXPECT_EQ(VQLink_GetAccountSavePassword(c.asked), c.password);
    EXPECT_EQ(VQLink_GetAccountSavePassword(c.asked), c.password) << "asked again of the same snapshot";
  }
}

TEST_F(LinkboardTest, AccountsThatCannotBeSavedLeaveTheSavedOnes) {
  ASSERT_TRUE(SaveLinkAccounts({{"1234567831", "A", "1111"}}));
  const auto folder = root() / "C" / "Terminal" / "user";
  const auto faults = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(faults);
  faults->FailRenameOnto(folder / "accounts.dat");
  EXPECT_FALSE(SaveLinkAccounts({{"7654321031", "B", "2222"}}));
  faults->Clear();
  faults->FillDiskAfter(folder, 10);
  EXPECT_FALSE(SaveLinkAccounts({{"7654321031", "B", "2222"}}));
  faults->Clear();

  EXPECT_EQ(VQLink_GetAccountCount(), 1);
  EXPECT_EQ(VQLink_GetAccountSavePassword("1234567831"), "1111");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST_F(LinkboardTest, WindowIdsAreStablePerWindowAndFreshForNone) {
  RecordingWindow a{kTestWindowClass}, b{kTestWindowClass};
  const BYTE id_a = VQLink_GetNewMajorID(a.hwnd());
  EXPECT_EQ(VQLink_GetNewMajorID(a.hwnd()), id_a);
  EXPECT_NE(VQLink_GetNewMajorID(b.hwnd()), id_a);
  const BYTE none1 = VQLink_GetNewMajorID(0);
  const BYTE none2 = VQLink_GetNewMajorID(0);
  EXPECT_NE(none1, none2);
  for (int i = 0; i < 600; ++i) ASSERT_NE(VQLink_GetNewMajorID(0), 0);
}

TEST_F(LinkboardTest, MediaCodeHasADefaultAndFollowsItsTag) {
  EXPECT_EQ(VQLink_GetMaeCheGB(1), "01");
  VQLink_SetLinkTagData(kSharedMainKey, "MEDIA_CODE", "TS");
  EXPECT_EQ(VQLink_GetMaeCheGB(0), "TS");
}

TEST_F(LinkboardTest, RunTimePathLosesItsTrailingSeparator) {
  SetRunTimePath("C:\\Other\\");
  EXPECT_EQ(GetRunTimePath(), "C:\\Other");
}

}  // namespace
}  // namespace terminal
