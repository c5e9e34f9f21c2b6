/*
 * Exercises the Windows profile functions on sandbox files: lookups, listings, edits that keep the
 * lines around them, snapshots and the line classes of ParseIni. SampleProfile supplies one untidy
 * text, which both fixtures write afresh before each test, so a test may edit it freely. Tests of
 * buffer limits fill the buffer with '#' first to see how far a call writes. IniFaultTest works
 * through a FaultyFileSystem, where a write that fails must leave the old bytes in place.
 */
#include "winport/os/ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "winport/base/debug_output.h"
#include "winport/os/path.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"

namespace winport {
namespace {

// A profile in the Windows folder, with LF and CRLF line ends mixed.
std::string SampleProfile() {
  // One text holds what the lookups must cope with: blanks around names and values, quotes that
  // pair up or do not, a key given twice, a commented-out key and a section whose Korean text is
  // in code page 949.
  return "; settings of the feed\r\n"
         "[Server]\n"
         "Address = 127.0.0.1 \r\n"
         "Port=15000\n"
         "; Hidden=1\n"
         "Quoted = \"  padded  \"\r\n"
         "Single='x'\n"
         "Mismatch=\"abc'\n"
         "LoneQuote=\"\n"
         "Empty=\n"
         "Count=  -12abc\n"
         "Word=abc\n"
         "Dup=first\n"
         "Dup=second\n"
         "\n" +
         cp949(u8"[사용자]\r\n이름=홍길동\r\n");
}

// A literal's bytes, zeros included (without the one the compiler adds).
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the compiler's zero as well: "Server\0" is an array of 8 and gives 7 bytes. Building
  // the string from the pointer alone would stop at the first zero.
  return std::string(text, N - 1);
}

class IniTest : public testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    WriteHostFile("C/WINDOWS/feed.ini", SampleProfile());
  }

  // The list a listing call filled in, as one string with its zeros.
  static std::string Listed(const char* buf, DWORD returned) { return std::string(buf, returned); }
};

TEST_F(IniTest, GetPrivateProfileStringFindsValuesOrGivesTheDefault) {
  struct Case {
    const char* name;
    std::string section, key;
    const char* def;
    DWORD size;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"value trimmed", "Server", "Address", "none", 64, "127.0.0.1"},
      {"names without case", "SERVER", "port", "none", 64, "15000"},
      {"double quotes removed, inside kept", "Server", "Quoted", "none", 64, "  padded  "},
      {"single quotes removed", "Server", "Single", "none", 64, "x"},
      {"unmatched quotes kept", "Server", "Mismatch", "none", 64, "\"abc'"},
      {"a lone quote is kept", "Server", "LoneQuote", "none", 64, "\""},
      {"empty value is not the default", "Server", "Empty", "none", 64, ""},
      {"first of duplicate keys", "Server", "Dup", "none", 64, "first"},
      {"comment is no key", "Server", "Hidden", "none", 64, "none"},
      {"missing key", "Server", "Absent", "none", 64, "none"},
      {"missing section", "Client", "Port", "none", 64, "none"},
      {"default loses trailing blanks", "Server", "Absent", "dflt \t ", 64, "dflt"},
      {"null default", "Server", "Absent", nullptr, 64, ""},
      {"cut to size - 1", "Server", "Address", "none", 5, "127."},
      {"default cut too", "Server", "Absent", "default", 4, "def"},
      {"size 1 holds only the zero", "Server", "Address", "none", 1, ""},
      {"korean names and value", cp949(u8"사용자"), cp949(u8"이름"), "none", 64, cp949(u8"홍길동")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[80];  // room beyond every case's size, to see that nothing is written there
    std::memset(buf, '#', sizeof buf);
    const DWORD n =
        GetPrivateProfileString(c.section.c_str(), c.key.c_str(), c.def, buf, c.size, "feed.ini");
    // The count returned leaves out the closing zero, which stands at buf[n].
    EXPECT_EQ(n, c.expected.size());
    EXPECT_EQ(std::string(buf, n), c.expected);
    EXPECT_EQ(buf[n], '\0');
    EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
  }
}

TEST_F(IniTest, SizeZeroWritesNothing) {
  char buf[4] = {'#', '#', '#', '#'};
  // There is no room even for the closing zero, so buf[0] stays as it was.
  EXPECT_EQ(GetPrivateProfileString("Server", "Port", "", buf, 0, "feed.ini"), 0u);
  EXPECT_EQ(buf[0], '#');
}

TEST_F(IniTest, FileArgumentIsAWindowsPath) {
  WriteHostFile("C/Program Files/Quillon/Pulocfg.ini", "[Pulo]\nPort=1\n");
  EXPECT_EQ(GetProfileText("pulo", "port", "", "C:\\PROGRAM FILES\\quillon\\pulocfg.ini"), "1");
  EXPECT_EQ(GetProfileText("Server", "Port", "", "c:\\windows\\FEED.INI"), "15000");
  EXPECT_EQ(GetProfileText("Server", "Port", "none", "missing.ini"), "none");
}

TEST_F(IniTest, ListsSectionNamesAndKeys) {
  char buf[256];
  // A null section asks for the section names, and the key is ignored. Each name ends in a zero: 7
  // bytes for Server and 7 for the Korean name, so 14 are returned. The zero that closes the list
  // is not counted.
  DWORD n = GetPrivateProfileString(nullptr, "ignored", "", buf, sizeof buf, "feed.ini");
  EXPECT_EQ(Listed(buf, n), Bytes("Server\0") + cp949(u8"사용자") + '\0');
  EXPECT_EQ(buf[n], '\0');

  // A null key asks for the section's keys. Dup stands twice in the file and so twice in the list;
  // the commented-out Hidden is left out.
  n = GetPrivateProfileString("server", nullptr, "", buf, sizeof buf, "feed.ini");
  EXPECT_EQ(Listed(buf, n), Bytes("Address\0Port\0Quoted\0Single\0Mismatch\0LoneQuote\0"
                                  "Empty\0Count\0Word\0Dup\0Dup\0"));
  EXPECT_EQ(buf[n], '\0');

  // A list does not fall back on the default: a missing section or file gives 0 and an empty
  // buffer, not "x".
  EXPECT_EQ(GetPrivateProfileString("Client", nullptr, "x", buf, sizeof buf, "feed.ini"), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "x", buf, sizeof buf, "missing.ini"), 0u);
  EXPECT_EQ(buf[0], '\0');
}

TEST_F(IniTest, ListThatDoesNotFitIsCutAndEndsInTwoZeros) {
  WriteHostFile("C/WINDOWS/three.ini", "[One]\n[Two]\n[Three]\n");
  struct Case {
    DWORD size;
    std::string expected;  // the buffer's bytes, final zeros included
    DWORD returned;
  };
  // The full list takes 4 + 4 + 6 = 14 bytes and a closing zero, so size 15 holds it exactly. With
  // less room the first size - 2 bytes are kept and two zeros follow: size 14 keeps 12 bytes,
  // which cuts Three to Thre. Size 1 has room for a single zero.
  const Case cases[] = {
      {16, Bytes("One\0Two\0Three\0\0"), 14},
      {15, Bytes("One\0Two\0Three\0\0"), 14},
      {14, Bytes("One\0Two\0Thre\0\0"), 12},
      {9, Bytes("One\0Two\0\0"), 7},
      {2, Bytes("\0\0"), 0},
      {1, Bytes("\0"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, c.size, "three.ini"), c.returned);
    EXPECT_EQ(std::string(buf, c.expected.size()), c.expected);
    EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
  }
}

TEST_F(IniTest, GetProfileTextCutsToTheSize) {
  EXPECT_EQ(GetProfileText("Server", "Address", "", "feed.ini"), "127.0.0.1");
  // The size counts the closing zero, as in the buffer call, so 5 gives four characters.
  EXPECT_EQ(GetProfileText("Server", "Address", "", "feed.ini", 5), "127.");
  EXPECT_EQ(GetProfileText("Server", "Absent", "dflt  ", "feed.ini"), "dflt");
  EXPECT_EQ(GetProfileText("Server", "Address", "", "feed.ini", 0), "");
}

TEST_F(IniTest, GetPrivateProfileIntReadsTheLeadingNumber) {
  struct Case {
    const char* key;
    int def;
    UINT expected;
  };
  // The default stands in for a missing key alone; a value with no leading number gives 0.
  // Negative numbers wrap into UINT: -12 comes back as 4294967284.
  const Case cases[] = {
      {"Port", 7, 15000},
      {"Count", 7, static_cast<UINT>(-12)},
      {"Word", 7, 0},
      {"Empty", 7, 0},
      {"Absent", 7, 7},
      {"Absent", -1, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("Server", c.key, c.def, "feed.ini"), c.expected);
  }
}

TEST_F(IniTest, GetPrivateProfileSectionListsTheEntries) {
  WriteHostFile("C/WINDOWS/small.ini", "[S]\n a = 1 \n;c=2\nb=\"q\"\n[T]\nc=3\n");
  char buf[64];
  // Entries keep their quotes and the blanks around the equals sign, unlike a value lookup; the
  // outer blanks and the comment are dropped.
  DWORD n = GetPrivateProfileSection("s", buf, sizeof buf, "small.ini");
  EXPECT_EQ(Listed(buf, n), Bytes("a = 1\0b=\"q\"\0"));
  EXPECT_EQ(buf[n], '\0');
  // Size 8 keeps 8 - 2 = 6 bytes, just "a = 1" with its zero, and two more zeros close the list.
  n = GetPrivateProfileSection("S", buf, 8, "small.ini");
  EXPECT_EQ(std::string(buf, 8), Bytes("a = 1\0\0\0"));
  EXPECT_EQ(n, 6u);
}

// Each edit starts from the same file, written with LF line ends.
TEST_F(IniTest, WritePrivateProfileStringEditsAndKeepsOtherLines) {
  // An edit rewrites the whole file with CRLF, but a call that changes nothing must not touch it.
  // The LF line ends here show which of the two happened.
  const std::string original =
      "; top comment\n"
      "[A]\n"
      "x=1\n"
      "; note\n"
      "y = 2\n"
      "\n"
      "[B]\n"
      "z=3\n";
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  };
  // A replaced line takes the key as the caller spells it and loses the blanks around the equals
  // sign. A new key goes before the blank line that ends its section. An empty value is written as
  // "w="; a null value deletes the key, and a null key deletes the section.
  const std::vector<Case> cases = {
      {"replace in place", "a", "Y", "20",
       "; top comment\r\n[A]\r\nx=1\r\n; note\r\nY=20\r\n\r\n[B]\r\nz=3\r\n"},
      {"new key after the section's last line", "A", "new", "n",
       "; top comment\r\n[A]\r\nx=1\r\n; note\r\ny = 2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n"},
      {"new key in the last section", "B", "w", "",
       "; top comment\r\n[A]\r\nx=1\r\n; note\r\ny = 2\r\n\r\n[B]\r\nz=3\r\nw=\r\n"},
      {"new section at the end", "C", "k", "v",
       "; top comment\r\n[A]\r\nx=1\r\n; note\r\ny = 2\r\n\r\n[B]\r\nz=3\r\n[C]\r\nk=v\r\n"},
      {"delete key", "A", "X", nullptr,
       "; top comment\r\n[A]\r\n; note\r\ny = 2\r\n\r\n[B]\r\nz=3\r\n"},
      {"delete section", "b", nullptr, nullptr,
       "; top comment\r\n[A]\r\nx=1\r\n; note\r\ny = 2\r\n\r\n"},
      {"deleting a missing key leaves the file alone", "A", "absent", nullptr, original},
      {"deleting a missing section leaves the file alone", "Q", nullptr, nullptr, original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("C/cfg/edit.ini", original);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, "C:\\CFG\\edit.ini"), TRUE);
    EXPECT_EQ(ReadHostFile("C/cfg/edit.ini"), c.expected);
  }
}

TEST_F(IniTest, WriteCreatesFileFoldersAndSectionAndReadsBack) {
  // The value goes into the file as given, blanks and quotes included; it is the reading side that
  // trims and unquotes it.
  ASSERT_EQ(WritePrivateProfileString("New", "Key", " \"quoted value\" ",
                                      "C:\\Program Files\\Quillon\\new.ini"),
            TRUE);
  EXPECT_EQ(ReadHostFile("C/Program Files/Quillon/new.ini"), "[New]\r\nKey= \"quoted value\" \r\n");
  EXPECT_EQ(GetProfileText("new", "key", "", "C:\\Program Files\\Quillon\\new.ini"),
            "quoted value");

  // A bare name lives in the Windows folder.
  ASSERT_EQ(WritePrivateProfileString("S", "K", "V", "bare.ini"), TRUE);
  EXPECT_EQ(ReadHostFile("C/WINDOWS/bare.ini"), "[S]\r\nK=V\r\n");
}

TEST_F(IniTest, DeletingFromAMissingFileCreatesNothing) {
  // With nothing to delete the call succeeds, and it must not leave an empty file as a side
  // effect.
  EXPECT_EQ(WritePrivateProfileString("S", "K", nullptr, "C:\\none.ini"), TRUE);
  EXPECT_EQ(WritePrivateProfileString("S", nullptr, nullptr, "C:\\none.ini"), TRUE);
  EXPECT_FALSE(std::filesystem::exists(root() / "C" / "none.ini"));
}

TEST_F(IniTest, WriteFailsCleanly) {
  WriteHostFile("C/blocker", "a file, not a folder");
  EXPECT_EQ(WritePrivateProfileString("S", "K", "V", "C:\\blocker\\x.ini"), FALSE);
  // A key without a section is refused, while three nulls succeed and change nothing.
  EXPECT_EQ(WritePrivateProfileString(nullptr, "K", "V", "feed.ini"), FALSE);
  EXPECT_EQ(WritePrivateProfileString(nullptr, nullptr, nullptr, "feed.ini"), TRUE);
  EXPECT_EQ(ReadHostFile("C/WINDOWS/feed.ini"), SampleProfile());
}

TEST_F(IniTest, WritersOnSeveralThreadsLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kKeys = 10;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // An edit rewrites the whole file, so two writers starting from the same old text would lose
    // one of their keys. All 40 keys are looked up once the threads are joined.
    writers.emplace_back([t] {
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = Format("t%dk%d", t, k);
        WritePrivateProfileString("Shared", key.c_str(), key.c_str(), "shared.ini");
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = Format("t%dk%d", t, k);
      EXPECT_EQ(GetProfileText("Shared", key, "", "shared.ini"), key);
    }
  }
}

// A profile write on a disk that fails: the file keeps what it had, no
// temporary file is left and the debug output says why.
TEST_F(IniTest, ASnapshotLooksUpAsTheProfileFunctionsAndKeepsTheVersionItRead) {
  // The answers are compared with those of the profile functions rather than with fixed values,
  // missing keys and cut sizes included, so the two ways of reading must agree.
  const ProfileSnapshot snapshot("feed.ini");
  for (const char* key : {"Address", "Quoted", "Dup", "Absent"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(snapshot.Text("server", key, "dflt  "), GetProfileText("Server", key, "dflt  ", "feed.ini"));
    EXPECT_EQ(snapshot.Text("server", key, "dflt", 4), GetProfileText("Server", key, "dflt", "feed.ini", 4));
  }
  for (const char* key : {"Port", "Count", "Word", "Absent"}) {
    SCOPED_TRACE(key);
    // Int is signed and GetPrivateProfileInt is not; the cast lets the -12 of Count compare equal.
    EXPECT_EQ(static_cast<UINT>(snapshot.Int("Server", key, 7)), GetPrivateProfileInt("Server", key, 7, "feed.ini"));
  }
  ASSERT_EQ(WritePrivateProfileString("Server", "Port", "16000", "feed.ini"), TRUE);
  EXPECT_EQ(snapshot.Int("Server", "Port", 7), 15000);
  EXPECT_EQ(ProfileSnapshot("feed.ini").Int("Server", "Port", 7), 16000);
  EXPECT_EQ(ProfileSnapshot("missing.ini").Text("Server", "Port", "none"), "none");
}

// Keeps the profile in a folder of its own, C/Cfg, so that a listing of that folder shows a
// temporary file left behind.
class IniFaultTest : public testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    WriteHostFile("C/Cfg/app.ini", SampleProfile());
  }

  std::vector<std::string> CfgEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "C" / "Cfg")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Must stay above installed_, which is built from it and is destroyed first.
  const std::shared_ptr<testing::FaultyFileSystem> faults_ = std::make_shared<testing::FaultyFileSystem>();
  const testing::ScopedFileSystem installed_{faults_};
};

TEST_F(IniFaultTest, AWriteThatFailsLeavesTheFileAsItWasAndSaysWhy) {
  // An unreadable file has to fail the write as well: taken for an empty one, it would be replaced
  // by the new key alone. In the second case the profile is longer than the 20 bytes that fit, so
  // the disk fills part of the way through.
  struct Case {
    const char* name;
    std::function<void(testing::FaultyFileSystem&)> fault;
    const char* reason;
  } cases[] = {
      {"the disk is full", [](auto& f) { f.FillDiskAfter(MapPath("C:\\"), 0); }, "No space left on device"},
      {"the disk fills during the write", [](auto& f) { f.FillDiskAfter(MapPath("C:\\Cfg"), 20); },
       "No space left on device"},
      {"the rename fails", [](auto& f) { f.FailRenameOnto(MapPath("C:\\Cfg\\app.ini")); }, "rename "},
      {"the file cannot be read", [](auto& f) { f.MakeUnreadable(MapPath("C:\\Cfg\\app.ini")); },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault(*faults_);
    // Made anew for each case, so the two lines counted below come from the two failing writes,
    // one adding a key and one deleting an existing key.
    const DebugOutputCapture debug;
    EXPECT_EQ(WritePrivateProfileString("New", "key", "value", "C:\\Cfg\\app.ini"), FALSE);
    EXPECT_EQ(WritePrivateProfileString("Server", "Port", nullptr, "C:\\Cfg\\app.ini"), FALSE);
    faults_->Clear();
    EXPECT_EQ(ReadHostFile("C/Cfg/app.ini"), SampleProfile());
    EXPECT_EQ(CfgEntries(), std::vector<std::string>{"app.ini"});
    ASSERT_EQ(debug.lines().size(), 2u);
    EXPECT_NE(debug.lines()[0].find(c.reason), std::string::npos) << debug.lines()[0];
    EXPECT_NE(debug.lines()[0].find("app.ini"), std::string::npos) << debug.lines()[0];
  }
}

TEST_F(IniFaultTest, AnUnreadableFileReadsAsMissingAndShortWritesLoseNothing) {
  faults_->MakeUnreadable(MapPath("C:\\Cfg\\app.ini"));
  // A lookup has no way to return the error, so it falls back to the default, where a write on the
  // same file fails.
  EXPECT_EQ(GetProfileText("Server", "Port", "none", "C:\\Cfg\\app.ini"), "none");
  faults_->Clear();
  faults_->ShortenWrites(MapPath("C:\\Cfg"), 3);
  ASSERT_EQ(WritePrivateProfileString("Server", "Port", "16000", "C:\\Cfg\\app.ini"), TRUE);
  EXPECT_EQ(GetProfileText("Server", "Port", "", "C:\\Cfg\\app.ini"), "16000");
  // The edit rewrote the whole profile in pieces of a few bytes, so values before and after Port
  // are read back too.
  EXPECT_EQ(GetProfileText("Server", "Address", "", "C:\\Cfg\\app.ini"), "127.0.0.1");
  EXPECT_EQ(GetProfileText(cp949(u8"사용자"), cp949(u8"이름"), "", "C:\\Cfg\\app.ini"), cp949(u8"홍길동"));
}

TEST(IniParseTest, ClassifiesLines) {
  // A header counts even without its closing bracket. Its name is trimmed, while text keeps the
  // line as it stood, less the line end. A line without an equals sign, or with nothing before it,
  // is kOther. The last line needs no line end.
  const std::vector<IniLine> lines =
      ParseIni("[ Open \r\n key = \"v\" \n;c=1\nno equals\n=no key\n[]\nlast");
  struct Expected {
    IniLine::Kind kind;
    std::string_view text, name, value;
  };
  const Expected expected[] = {
      {IniLine::Kind::kSection, "[ Open ", "Open", ""},
      {IniLine::Kind::kEntry, " key = \"v\" ", "key", "v"},
      {IniLine::Kind::kOther, ";c=1", "", ""},
      {IniLine::Kind::kOther, "no equals", "", ""},
      {IniLine::Kind::kOther, "=no key", "", ""},
      {IniLine::Kind::kSection, "[]", "", ""},
      {IniLine::Kind::kOther, "last", "", ""},
  };
  // The loop indexes both lists with the same i, so a different length has to stop the test here.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].kind, expected[i].kind);
    EXPECT_EQ(lines[i].text, expected[i].text);
    EXPECT_EQ(lines[i].name, expected[i].name);
    EXPECT_EQ(lines[i].value, expected[i].value);
  }
  EXPECT_TRUE(ParseIni("").empty());
}

}  // namespace
}  // namespace winport
