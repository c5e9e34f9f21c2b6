/*
 * Runs the settings dialogs with scripted clicks and checks what they leave behind. A test first
 * registers a script under a dialog id; DoModal then runs it, and the script sets members on the
 * live dialog before clicking a button. Results are read back from the ini file under the
 * application folder, from the list of opened browser windows and from the recorded message boxes.
 * The start-state test needs no script: it creates its dialog modeless and calls the handlers
 * directly.
 */
#include "app/settings_dialogs.h"

#include <gtest/gtest.h>

#include "app/comms_settings.h"
#include "sandbox.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/testing/scoped_responder.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

constexpr const char* kApp = "C:\\Velcor\\App";

// The browser list is emptied before and after each test, so the counts and comparisons below
// start from nothing and leave nothing for the next test.
class SettingsDialogsTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ForgetBrowserWindows();
  }
  void TearDown() override { ForgetBrowserWindows(); }

  // The "<absent>" default tells a key that was not written apart from every value these tests
  // expect a dialog to write.
  static std::string Get(const char* section, const char* key) {
    return winport::GetProfileText(section, key, "<absent>", CommsIniPath(kApp));
  }
  // ASSERT_TRUE returns from this helper only. The calling test is marked as failed but carries
  // on.
  static void SetHtml(const char* key, const char* value) {
    ASSERT_TRUE(winport::WritePrivateProfileString("STARTER", key, value, HtmlIniPath(kApp).c_str()));
  }

  winport::testing::ScopedResponder responder_;
};

TEST_F(SettingsDialogsTest, OrderCertificateChoiceIsWritten) {
  struct Case {
    int checked;
    const char* written;
  };
  // The key holds the inverse of the check box: saving the password (1) writes "0", not saving it
  // (0) writes "1".
  for (const Case c : {Case{0, "1"}, Case{1, "0"}}) {
    SCOPED_TRACE(c.checked);
    responder_->ScriptDialog(IDD_ORDER_CERT, [&](winport::Dialog& dialog) {
      // The cast is unchecked. It relies on the script being registered under the id of exactly
      // this dialog class.
      static_cast<COrderCertDlg&>(dialog).save_cert_password = c.checked;
      dialog.ClickButton(winport::IDOK);
    });
    COrderCertDlg dialog(kApp);
    EXPECT_EQ(dialog.DoModal(), winport::IDOK);
    EXPECT_EQ(Get("STARTER", "USE_ORDERCERT"), c.written);
  }
}

TEST_F(SettingsDialogsTest, VersionFailureButtons) {
  struct Case {
    const char* name;
    int button;
    const char* url;
    std::intptr_t result;
    std::size_t opened;
  };
  // Exit and troubleshooting both end with IDCANCEL, so only the count of opened windows tells
  // them apart. The last two rows click troubleshooting with an address that is empty or is a
  // program path: the dialog still exits, but the count stays 0.
  const Case cases[] = {
      {"continue", winport::IDOK, "https://help.example/", winport::IDOK, 0},
      {"exit", winport::IDCANCEL, "https://help.example/", winport::IDCANCEL, 0},
      {"troubleshooting opens the page and exits", IDC_TROUBLESHOOTING, "https://help.example/", winport::IDCANCEL, 1},
      {"empty address only exits", IDC_TROUBLESHOOTING, "", winport::IDCANCEL, 0},
      {"a program path is not opened", IDC_TROUBLESHOOTING, "C:\\Windows\\cmd.exe", winport::IDCANCEL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the page opened by the third row would still be counted in the fourth, giving
    // 1 instead of 0.
    ForgetBrowserWindows();
    responder_->ScriptDialog(IDD_VERSION_FAIL, [&](winport::Dialog& dialog) { dialog.ClickButton(c.button); });
    CVersionFailDlg dialog;
    dialog.SetTroubleshootingUrl(c.url);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(OpenedBrowserWindows().size(), c.opened);
  }
  EXPECT_NE(CVersionFailDlg::Message().find(winport::cp949(u8"계속 진행하시겠습니까?\n")), std::string::npos);
}

TEST_F(SettingsDialogsTest, ConnectionSettingsWriteTheirKeys) {
  struct Case {
    const char* name;
    int select_port;
    int port_entry;
    const char* port_index;
    const char* port;
    const char* select_port_written;
  };
  // Entry 0 overrides the check box: select_port goes in as 1, yet SELECT_PORT is written as "0"
  // with port 15311. Entry 1 keeps it at "1" and writes port 80.
  const Case cases[] = {
      {"default port clears select port", 1, 0, "0", "15311", "0"},
      {"entry 1 is port 80", 1, 1, "1", "80", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder_->ScriptDialog(IDD_LOGIN_CONFIG, [&](winport::Dialog& dialog) {
      auto& config = static_cast<CLoginConfigDlg&>(dialog);
      config.sync_server_time = 1;
      config.ip_share = 1;
      config.imitation = 1;
      config.pc_firewall = 1;
      config.select_port = c.select_port;
      config.port_index = c.port_entry;
      dialog.ClickButton(winport::IDOK);
    });
    CLoginConfigDlg dialog(kApp);
    EXPECT_EQ(dialog.DoModal(), winport::IDOK);
    EXPECT_EQ(Get("CONNECT", "SYNC_SERVERTIME"), "1");
    EXPECT_EQ(Get("CONNECT", "IP_SHARE"), "1");
    EXPECT_EQ(Get("CONNECT", "PORT_INDEX"), c.port_index);
    EXPECT_EQ(Get("PORTINFO", "PORT"), c.port);
    EXPECT_EQ(Get("CONNECT", "SELECT_PORT"), c.select_port_written);
    EXPECT_EQ(Get("CONNECT", "IMITATION"), "1");
    EXPECT_EQ(Get("STARTER", "PC_FIREWALL"), "1");
    // The correction has to reach the member as well as the file, so a caller reading the dialog
    // after DoModal sees the same value.
    EXPECT_EQ(dialog.select_port, std::atoi(c.select_port_written));
  }
}

TEST_F(SettingsDialogsTest, ConnectionSettingsStartState) {
  // Written before the dialog exists, because pc_firewall is expected to hold the stored value
  // once the window is created.
  ASSERT_TRUE(winport::WritePrivateProfileString("STARTER", "PC_FIREWALL", "1", CommsIniPath(kApp).c_str()));
  CLoginConfigDlg dialog(kApp);
  // These are set before CreateModeless because creation acts on them: running switches off the
  // full download, and an index of 5 falls back to 0.
  dialog.running = 1;
  dialog.select_port = 1;
  dialog.port_index = 5;
  ASSERT_TRUE(dialog.CreateModeless());
  EXPECT_FALSE(dialog.download_all_enabled());
  EXPECT_FALSE(dialog.imitation_visible()) << "no mock-trading address in ip.dat";
  EXPECT_EQ(dialog.port_index, 0) << "outside the two entries";
  EXPECT_EQ(dialog.pc_firewall, 1);
  EXPECT_TRUE(dialog.port_combo_enabled());
  // Choosing the default entry also turns select port off. The next click turns it on again, entry
  // 1 is chosen, and the last click turns it off, taking the index from 1 back to 0.
  dialog.ChoosePort(0);
  EXPECT_FALSE(dialog.port_combo_enabled());
  dialog.ClickSelectPort();
  dialog.ChoosePort(1);
  dialog.ClickSelectPort();
  EXPECT_EQ(dialog.port_index, 0) << "turning select port off goes back to the default port";
  dialog.EndDialog(winport::IDCANCEL);
}

TEST_F(SettingsDialogsTest, BannersOpenTheirPages) {
  SetHtml("BANNER1URL", "https://b1.example/");
  SetHtml("BANNER4URL", "https://b4.example/");
  // Ids 230 and 233 belong to BANNER1URL and BANNER4URL, so the id is 229 plus the banner number.
  // Cancel comes last because it ends the dialog.
  responder_->ScriptDialog(IDD_LOGIN_CONFIG, [](winport::Dialog& dialog) {
    dialog.ClickButton(230);
    dialog.ClickButton(233);
    dialog.ClickButton(winport::IDCANCEL);
  });
  CLoginConfigDlg dialog(kApp);
  EXPECT_EQ(dialog.DoModal(), winport::IDCANCEL);
  // The first banner asks for a window of 833 by 570, while the fourth leaves the size at its
  // defaults. Comparing whole vectors also fixes the order of opening.
  const std::vector<BrowserRequest> expected = {{.url = "https://b1.example/", .width = 833, .height = 570},
                                                {.url = "https://b4.example/"}};
  EXPECT_EQ(OpenedBrowserWindows(), expected);
  EXPECT_EQ(Get("CONNECT", "PORT_INDEX"), "<absent>") << "cancel writes nothing";
}

TEST_F(SettingsDialogsTest, MissingSelfCheckProgramShowsTheBox) {
  EXPECT_FALSE(StartSelfCheck(kApp));
  // An assertion rather than an expectation, because the next line indexes the first box.
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_NE(responder_->boxes()[0].text.find(winport::cp949(u8"점검프로그램")), std::string::npos);
}

}  // namespace
}  // namespace bootline
