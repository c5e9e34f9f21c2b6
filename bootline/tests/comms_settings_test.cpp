/*
 * Checks how the launcher's settings are read from its ini file and how the login choices are
 * saved back to it. Each test writes the file, or leaves it missing, in the sandbox's application
 * folder, calls the reader or the saver, and compares the resulting fields or the keys now in the
 * file. Two neighbouring files affect the result: ip_Staff.dat by its mere presence and ip.dat by
 * its mock server address. Reading is not free of side effects, since it can rewrite IMITATION.
 */
#include "app/comms_settings.h"

#include <gtest/gtest.h>

#include "app/scramble.h"
#include "sandbox.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

constexpr const char* kApp = "C:\\App";

class CommsSettingsTest : public testing::SandboxTest {
 protected:
  std::string Ini() const { return CommsIniPath(kApp); }
  void Set(const char* section, const char* key, const char* value) const {
    ASSERT_TRUE(winport::WritePrivateProfileString(section, key, value, Ini().c_str()));
  }
  std::string Get(const char* section, const char* key) const {
    // The marker tells a key that is missing from one that is present but empty; several checks
    // below depend on that difference.
    return winport::GetProfileText(section, key, "<absent>", Ini());
  }
  static void WriteFile(const std::string& path, std::string_view bytes) {
    // The folder is the path up to its last backslash and has to exist before the file can be
    // written.
    ASSERT_TRUE(winport::CreateFolders(path.substr(0, path.rfind('\\'))).ok());
    ASSERT_TRUE(winport::WriteFileAtomically(path, bytes, winport::FileMode::kShared).ok());
  }
  void WithMockServer() const {
    // Tests that care about IMITATION need this address, because without it the reader resets the
    // setting to 0.
    WriteFile(SystemFilePath(kApp, "ip.dat"), winport::cp949(u8"[모의투자]\r\nIP=10.0.0.9\r\n"));
  }
};

// A missing file gives an empty result, while an empty file, as in the next test, gives a full set
// of defaults.
TEST_F(CommsSettingsTest, MissingFileIsNoSettings) { EXPECT_FALSE(ReadCommsSettings(kApp)); }

TEST_F(CommsSettingsTest, EmptyFileGivesEveryDefault) {
  WriteFile(Ini(), "");
  WithMockServer();
  const auto s = ReadCommsSettings(kApp);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->verlog, 0);
  EXPECT_EQ(s->idsave, 0);
  EXPECT_EQ(s->user_id, "");
  EXPECT_EQ(s->only_inquiry, 0);
  EXPECT_EQ(s->user_type, 1);
  EXPECT_EQ(s->use_order_cert, 1);
  EXPECT_EQ(s->server_type, kServerNoStaffList);
  EXPECT_EQ(s->sync_server_time, 0);
  EXPECT_EQ(s->ip_share, 0);
  EXPECT_EQ(s->port_index, 0) << "absent PORT_INDEX takes FIREWALL, 0 by default";
  EXPECT_EQ(s->select_port, 0);
  EXPECT_EQ(s->imitation, 0);
  EXPECT_EQ(s->retry_count, 3);
  EXPECT_EQ(s->download, 1);
  EXPECT_EQ(s->screen_download, 1);
  EXPECT_EQ(s->module_download, 1);
  EXPECT_EQ(s->dat_download, 1);
  EXPECT_EQ(s->data_no_send, 1);
  EXPECT_EQ(s->readsize_dsp, 0);
  EXPECT_EQ(s->encryption, 0);
  EXPECT_EQ(s->visitor, "vimbo");
  // The reader must not write the default into the file either: the key was absent and stays
  // absent.
  EXPECT_EQ(Get("CONNECT", "IMITATION"), "<absent>") << "a mock address leaves IMITATION alone";
}

TEST_F(CommsSettingsTest, EveryKeyIsRead) {
  WithMockServer();
  // Empty on purpose: the file's existence is enough to make SERVERTYPE count.
  WriteFile(SystemFilePath(kApp, "ip_Staff.dat"), "");
  WriteFile(Ini(),
            "[STARTER]\r\nVERLOG=1\r\nIDSAVE=1\r\nONLYINQUIRY=1\r\nUSERTYPE=0\r\nUSE_ORDERCERT=0\r\n"
            "SERVERTYPE=2\r\nVISITOR=guest\r\n"
            "[CONNECT]\r\nSYNC_SERVERTIME=1\r\nIP_SHARE=1\r\nPORT_INDEX=3\r\nSELECT_PORT=1\r\nFIREWALL=2\r\n"
            "IMITATION=1\r\n[COMM]\r\nRETRYCOUNT=5\r\n"
            "[VERSION]\r\nDOWNLOAD=0\r\nSCREEN_DOWNLOAD=0\r\nMODULE_DOWNLOAD=0\r\nDAT_DOWNLOAD=0\r\n"
            "[DEBUG]\r\nDATANOSEND=0\r\nREADSIZE_DSP=1\r\nENCRYPTION=1\r\n");
  const auto s = ReadCommsSettings(kApp);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->verlog, 1);
  EXPECT_EQ(s->idsave, 1);
  EXPECT_EQ(s->only_inquiry, 1);
  EXPECT_EQ(s->user_type, 0);
  EXPECT_EQ(s->use_order_cert, 0);
  EXPECT_EQ(s->server_type, 2);
  EXPECT_EQ(s->sync_server_time, 1);
  EXPECT_EQ(s->ip_share, 1);
  EXPECT_EQ(s->port_index, 3);
  EXPECT_EQ(s->select_port, 1);
  EXPECT_EQ(s->imitation, 1);
  EXPECT_EQ(s->retry_count, 5);
  // All four default to 1, so a sum of 0 shows that every one of them was read from the file.
  EXPECT_EQ(s->download + s->screen_download + s->module_download + s->dat_download, 0);
  EXPECT_EQ(s->data_no_send, 0);
  EXPECT_EQ(s->readsize_dsp, 1);
  EXPECT_EQ(s->encryption, 1);
  EXPECT_EQ(s->visitor, "guest");
}

TEST_F(CommsSettingsTest, ConditionalKeys) {
  struct Case {
    const char* name;
    const char* starter;
    const char* connect;
    bool staff_list;
    int user_type, use_order_cert, server_type, port_index, select_port;
  };
  // Absent and negative PORT_INDEX differ. When absent, FIREWALL=2 becomes the port index and
  // select_port turns 1 although SELECT_PORT says 0; at -1 both end up 0 although SELECT_PORT says
  // 1. In the last case "0x" is read as the number 0 and does not fall back to the default of 1.
  const Case cases[] = {
      {"staff ignores USE_ORDERCERT", "USERTYPE=1\r\nUSE_ORDERCERT=0\r\n", "", false, 1, 1, 3, 0, 0},
      {"customer reads USE_ORDERCERT", "USERTYPE=0\r\nUSE_ORDERCERT=0\r\n", "", false, 0, 0, 3, 0, 0},
      {"SERVERTYPE is 3 without ip_Staff.dat", "SERVERTYPE=0\r\n", "", false, 1, 1, 3, 0, 0},
      {"SERVERTYPE read with ip_Staff.dat", "SERVERTYPE=0\r\n", "", true, 1, 1, 0, 0, 0},
      {"SERVERTYPE defaults to 1", "", "", true, 1, 1, 1, 0, 0},
      {"FIREWALL stands in for absent PORT_INDEX", "", "FIREWALL=2\r\nSELECT_PORT=0\r\n", false, 1, 1, 3, 2, 1},
      {"negative PORT_INDEX ignores SELECT_PORT", "", "PORT_INDEX=-1\r\nSELECT_PORT=1\r\n", false, 1, 1, 3, 0, 0},
      {"FIREWALL unread for PORT_INDEX 0", "", "PORT_INDEX=0\r\nFIREWALL=2\r\nSELECT_PORT=1\r\n", false, 1, 1, 3, 0,
       1},
      {"text USERTYPE read as number", "USERTYPE=0x\r\n", "", false, 0, 1, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sandbox lasts for the whole test, so a staff list left by an earlier case has to be
    // removed first.
    winport::RemoveFile(SystemFilePath(kApp, "ip_Staff.dat"));
    if (c.staff_list) WriteFile(SystemFilePath(kApp, "ip_Staff.dat"), "");
    // The file is replaced as a whole, so no key of the previous case remains.
    WriteFile(Ini(), std::string("[STARTER]\r\n") + c.starter + "[CONNECT]\r\n" + c.connect);
    const auto s = ReadCommsSettings(kApp);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->user_type, c.user_type);
    EXPECT_EQ(s->use_order_cert, c.use_order_cert);
    EXPECT_EQ(s->server_type, c.server_type);
    EXPECT_EQ(s->port_index, c.port_index);
    EXPECT_EQ(s->select_port, c.select_port);
  }
}

TEST_F(CommsSettingsTest, ImitationClearedWithoutMockAddress) {
  Set("CONNECT", "IMITATION", "1");
  const auto s = ReadCommsSettings(kApp);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->imitation, 0);
  // The correction is also written back to the file, not just applied to the returned settings.
  EXPECT_EQ(Get("CONNECT", "IMITATION"), "0");
}

TEST_F(CommsSettingsTest, VisitorSettingMustBeFiveLowerCaseLetters) {
  // Each value breaks the rule in one way: a capital, four letters, six letters, a digit. All fall
  // back to the default visitor.
  for (const char* bad : {"Guest", "gues", "guests", "gue5t"}) {
    SCOPED_TRACE(bad);
    Set("STARTER", "VISITOR", bad);
    EXPECT_EQ(ReadCommsSettings(kApp)->visitor, "vimbo");
  }
}

TEST_F(CommsSettingsTest, SavedIdIsScrambledWithTheSettingsKeyAndReadBackInClear) {
  Set("STARTER", "SCRAMBLE_KEY", "hABCDE");
  // The trailing spaces are dropped before scrambling: the expected text below is made from "abc"
  // alone.
  SaveLoginSettings(kApp, {.idsave = true, .user_type = 0, .user_id = "abc  "});
  std::string expected = "abc";
  // Scrambles the string in place, with the key stored in the settings file.
  ScrambleText(expected, "hABCDE");
  EXPECT_EQ(Get("STARTER", "USER_ID"), expected);
  // The id must not be readable anywhere in the stored value.
  EXPECT_EQ(Get("STARTER", "USER_ID").find("abc"), std::string::npos);
  EXPECT_EQ(Get("STARTER", "IDSAVE"), "1");
  EXPECT_EQ(Get("STARTER", "USERTYPE"), "0");
  EXPECT_EQ(Get("STARTER", "CRYPTION"), "0");
  EXPECT_EQ(ReadCommsSettings(kApp)->user_id, "abc");
}

TEST_F(CommsSettingsTest, SaveRules) {
  struct Case {
    const char* name;
    LoginSave save;
    const char* idsave;
    bool id_written;
    const char* only_inquiry;
  };
  // Being a visitor overrides the other choices: idsave and only_inquiry are both true in the last
  // case, yet both are stored as 0.
  const Case cases[] = {
      {"id saved", {.idsave = true, .only_inquiry = true, .user_id = "kim"}, "1", true, "1"},
      {"id not saved", {.idsave = false, .only_inquiry = true, .user_id = "kim"}, "0", false, "1"},
      {"visitor never saved", {.idsave = true, .visitor = true, .only_inquiry = true, .user_id = "vimbo"}, "0", false,
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveLoginSettings(kApp, c.save);
    EXPECT_EQ(Get("STARTER", "IDSAVE"), c.idsave);
    // A missing key would come back as the marker, which is not empty. The second case therefore
    // requires USER_ID to be present and blank, so the "kim" saved by the first case has been
    // wiped.
    EXPECT_EQ(Get("STARTER", "USER_ID").empty(), !c.id_written);
    EXPECT_EQ(Get("STARTER", "ONLYINQUIRY"), c.only_inquiry);
    // No case sets user_type, so this is the default of LoginSave being written.
    EXPECT_EQ(Get("STARTER", "USERTYPE"), "1");
  }
}

TEST_F(CommsSettingsTest, FolderTree) {
  CreateFolderTree(kApp);
  // A sample of the tree; for the numbered folders the two ends, 0 and 15, are checked here and
  // the first number beyond them below.
  for (const char* folder : {"\\data", "\\System\\ChartData", "\\IMAGE\\main\\0", "\\IMAGE\\main\\15",
                             "\\Image\\main\\DlgHeader\\violet", "\\User\\gridfield", "\\only4u"}) {
    EXPECT_TRUE(winport::IsFolder(std::string(kApp) + folder)) << folder;
  }
  EXPECT_FALSE(winport::IsFolder(std::string(kApp) + "\\IMAGE\\main\\16"));
}

TEST(ProgramFoldersTest, FromProgramFiles) {
  const ProgramFolders x86 = ProgramFoldersFrom("D:\\Program Files (x86)");
  EXPECT_EQ(x86.common, "D:\\Program Files (x86)\\VelcorCommon");
  // The root is the part of the path before its first space, so "D:\Program Files (x86)" gives
  // "D:\Program".
  EXPECT_EQ(x86.program_root, "D:\\Program");
  // With no folder given, the C: drive's Program Files is used instead, and the root is cut from
  // it in the same way.
  const ProgramFolders none = ProgramFoldersFrom("");
  EXPECT_EQ(none.common, "C:\\Program Files/VelcorCommon");
  EXPECT_EQ(none.program_root, "C:\\Program");
}

}  // namespace
}  // namespace bootline
