/*
 * Checks how MapPath turns Windows paths into host paths below the sandbox root, and how the
 * current folder takes part in that. The fixture puts one file under C and one folder under d, and
 * the tests compare against exact host paths, so the case on disk matters. SetCurrentDirectory
 * changes state that later MapPath calls read, so in the tests of relative names the order of the
 * steps counts.
 */
#include "winport/os/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"

namespace winport {
namespace {

namespace fs = std::filesystem;

class PathTest : public testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    WriteHostFile("C/Program Files/Quillon/Pulocfg.ini", "[Pulo]\r\n");
    // The drive folder is lower case here: D:\DATA must land in this existing d/Data, whereas
    // e:\x, which has no folder yet, gets an upper-case E.
    fs::create_directories(root() / "d" / "Data");
  }
};

TEST_F(PathTest, MapsWindowsPathsIntoTheSandbox) {
  struct Case {
    const char* name;
    std::string windows;
    fs::path expected;  // below the root
  };
  // Dot-dot works although neither a nor b exists in the sandbox. In C:\a\..\..\..\b the first
  // dot-dot removes a, the other two find nothing left to remove, and b ends up directly under C.
  const std::vector<Case> cases = {
      {"existing file, its own case", "C:\\Program Files\\Quillon\\Pulocfg.ini",
       "C/Program Files/Quillon/Pulocfg.ini"},
      {"case variants and slashes", "c:/PROGRAM FILES/quillon\\PULOCFG.INI",
       "C/Program Files/Quillon/Pulocfg.ini"},
      {"missing components keep their case", "C:\\program files\\New\\Sub\\File.txt",
       "C/Program Files/New/Sub/File.txt"},
      {"a name below a file", "C:\\Program Files\\Quillon\\Pulocfg.ini\\x", "C/Program Files/Quillon/Pulocfg.ini/x"},
      {"case variant below an exact folder", "C:\\Program Files\\QUILLON", "C/Program Files/Quillon"},
      {"rooted without drive", "\\user\\log\\", "C/user/log"},
      {"relative to the current folder", "relative.ini", "C/relative.ini"},
      {"drive-relative", "C:relative.ini", "C/relative.ini"},
      {"dot components", "C:\\a\\.\\b\\..\\c", "C/a/c"},
      {"dot-dot never climbs above the drive", "C:\\a\\..\\..\\..\\b", "C/b"},
      {"dot-dot at the root", "..\\..\\x", "C/x"},
      {"existing lower-case drive folder", "D:\\DATA\\x.dat", "d/Data/x.dat"},
      {"new drive", "e:\\x", "E/x"},
      {"doubled separators", "C:\\\\Program Files//Quillon", "C/Program Files/Quillon"},
      {"korean names are utf-8 on disk", cp949(u8"C:\\자료\\파일.txt"), "C/자료/파일.txt"},
      {"empty is the current folder", "", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MapPath(c.windows), root() / c.expected);
  }
}

TEST_F(PathTest, CaseVariantsReachOneFile) {
  for (const char* name : {"C:\\Program Files\\Quillon\\Pulocfg.ini",
                           "C:\\PROGRAM FILES\\QUILLON\\PULOCFG.INI",
                           "c:\\program files\\quillon\\pulocfg.ini"}) {
    SCOPED_TRACE(name);
    std::ifstream in(MapPath(name), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Pulo]\r\n");
  }
}

// LOG matches neither folder exactly, so the smallest variant in byte order wins: L (0x4C) sorts
// before l (0x6C), which gives Log.
TEST_F(PathTest, PrefersTheExactNameThenTheSmallestCaseVariant) {
  fs::create_directories(root() / "C" / "log");
  fs::create_directories(root() / "C" / "Log");
  EXPECT_EQ(MapPath("C:\\log"), root() / "C" / "log");
  EXPECT_EQ(MapPath("C:\\Log"), root() / "C" / "Log");
  EXPECT_EQ(MapPath("C:\\LOG"), root() / "C" / "Log");
}

TEST_F(PathTest, RelativeNamesFollowTheCurrentFolder) {
  fs::create_directories(root() / "C" / "Program Files" / "Quillon" / "cfg");
  EXPECT_EQ(GetCurrentDirectory(), "C:\\");

  ASSERT_TRUE(SetCurrentDirectory("C:\\PROGRAM FILES\\quillon\\"));
  // The current folder is reported as the call spelled it, less the trailing backslash, while
  // MapPath still resolves it to the names on disk.
  EXPECT_EQ(GetCurrentDirectory(), "C:\\PROGRAM FILES\\quillon");
  const fs::path quillon = root() / "C" / "Program Files" / "Quillon";
  EXPECT_EQ(MapPath("cfg\\a.ini"), quillon / "cfg" / "a.ini");
  EXPECT_EQ(MapPath(".\\Pulocfg.ini"), quillon / "Pulocfg.ini");
  EXPECT_EQ(MapPath("..\\x"), root() / "C" / "Program Files" / "x");
  EXPECT_EQ(MapPath("\\top"), root() / "C" / "top");
  EXPECT_EQ(MapPath("C:cfg"), quillon / "cfg");
  // D: is not the current drive, so this drive-relative name starts at the root of D, unlike C:cfg
  // above.
  EXPECT_EQ(MapPath("D:data"), root() / "d" / "Data");

  ASSERT_TRUE(SetCurrentDirectory("cfg"));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\PROGRAM FILES\\quillon\\cfg");
  ASSERT_TRUE(SetCurrentDirectory(".."));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\PROGRAM FILES\\quillon");
}

TEST_F(PathTest, SetCurrentDirectoryRefusesWhatIsNotAFolder) {
  ASSERT_TRUE(SetCurrentDirectory("C:\\Program Files"));
  // A missing name, a file and a drive without a folder are refused alike, and a refusal must
  // leave the previous folder in place.
  for (const char* name : {"Missing", "Quillon\\Pulocfg.ini", "F:\\"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SetCurrentDirectory(name));
    EXPECT_EQ(GetCurrentDirectory(), "C:\\Program Files");
  }
  ASSERT_TRUE(SetCurrentDirectory("d:\\"));
  // The drive letter comes back in upper case, and a drive root keeps its backslash, since D:
  // alone would be a drive-relative path.
  EXPECT_EQ(GetCurrentDirectory(), "D:\\");
  EXPECT_EQ(MapPath("Data"), root() / "d" / "Data");
}

TEST_F(PathTest, WellKnownFoldersAreWindowsPaths) {
  EXPECT_EQ(MapPath(GetWindowsDirectory() + "\\win.ini"), root() / "C" / "WINDOWS" / "win.ini");
  EXPECT_EQ(MapPath(GetProgramFilesDirectory()), root() / "C" / "Program Files");
}

}  // namespace
}  // namespace winport
