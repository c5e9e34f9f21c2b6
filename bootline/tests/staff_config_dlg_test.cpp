/*
 * Checks the staff connection dialog against server lists written to files: which list a user
 * level may use, which row is preselected, which ports a server allows, and what OK stores.
 * Members are set first, then the dialog is created and fills its rows from the chosen list. Most
 * tests create it modeless and call its handlers directly; the tests of OK script the clicks and
 * run DoModal. Lists must be on disk before the dialog is created, because creation reads them.
 */
#include "app/staff_config_dlg.h"

#include <gtest/gtest.h>

#include "sandbox.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/testing/scoped_responder.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

constexpr const char* kApp = "C:\\Velcor\\App";

class StaffConfigTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteList("ip_Staff.dat", {{"10.1.0.1", "HQ-01"}, {"10.1.0.2", "PN-01"}});
    WriteList("ip.dat", {{"10.3.0.1", "NET-01"}, {"10.1.0.2", "NET-02"}});
  }
  static void WriteList(const char* name, const std::vector<ServerEntry>& rows, const char* mock_ip = nullptr) {
    std::string text = "[TOTAL]\r\nCOUNT=" + std::to_string(rows.size()) + "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Sections are named [01], [02] and so on. The fixed leading 0 keeps them at two digits for
      // up to nine rows.
      text += "[0" + std::to_string(i + 1) + "]\r\nIP=" + rows[i].ip + "\r\nSRVNAME=" + rows[i].name + "\r\n";
    }
    // Only added on request, so by default ip.dat has no mock-trading address.
    if (mock_ip != nullptr) text += winport::cp949(u8"[모의투자]\r\nIP=") + mock_ip + "\r\n";
    const std::string path = SystemFilePath(kApp, name);
    // The folder is the path up to its last backslash. It has to exist before the file can be
    // written.
    ASSERT_TRUE(winport::CreateFolders(path.substr(0, path.rfind('\\'))).ok());
    ASSERT_TRUE(winport::WriteFileAtomically(path, text, winport::FileMode::kShared).ok());
  }
  static std::string Get(const char* section, const char* key) {
    return winport::GetProfileText(section, key, "<absent>", CommsIniPath(kApp));
  }
  // A dialog made and initialised as the opener does.
  std::unique_ptr<CStaffConfigDlg> Open(int user_level, int server_type, std::string address = "") {
    auto dialog = std::make_unique<CStaffConfigDlg>(kApp);
    // The level and list are set before CreateModeless, since creation applies the rules for user
    // levels and may change server_type.
    dialog->user_level = user_level;
    dialog->server_type = server_type;
    dialog->server_address = std::move(address);
    EXPECT_TRUE(dialog->CreateModeless());
    return dialog;
  }
  static std::vector<std::string> Names(const CStaffConfigDlg& dialog) {
    std::vector<std::string> names;
    for (const ServerEntry& row : dialog.rows()) names.push_back(row.name);
    return names;
  }

  winport::testing::ScopedResponder responder_;
};

TEST_F(StaffConfigTest, UserLevelRulesWithoutTheIndividualList) {
  // No ip_it.dat exists here. Staff asking for the internet list are moved to the head-office one,
  // and the individual choice is off.
  auto dialog = Open(kUserLevelStaff, kServerInternet);
  EXPECT_EQ(dialog->server_type, kServerHeadOffice) << "staff leave the internet list";
  EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"HQ-01", "PN-01"}));
  EXPECT_TRUE(dialog->head_office_enabled());
  EXPECT_FALSE(dialog->individual_enabled());
  EXPECT_TRUE(dialog->internet_enabled());

  // Switching to customer turns the choices round: head office goes off, individual comes on, and
  // the list in use changes to the internet one.
  dialog->ChooseCustomer();
  EXPECT_EQ(dialog->server_type, kServerInternet) << "customers leave the head-office list";
  EXPECT_FALSE(dialog->head_office_enabled());
  EXPECT_TRUE(dialog->individual_enabled());
  dialog->FillList(kServerIndividual);
  EXPECT_EQ(Names(*dialog), (std::vector<std::string>{"HQ-01", "PN-01"})) << "ip_Staff.dat stands in for ip_it.dat";
}

TEST_F(StaffConfigTest, IndividualListPresent) {
  // The presence of this file alone changes the rules for staff: the individual choice comes on
  // and the internet one goes off, the reverse of the test above.
  WriteList("ip_it.dat", {{"10.2.0.1", "IT-01"}});
  auto dialog = Open(kUserLevelStaff, kServerIndividual);
  EXPECT_TRUE(dialog->individual_enabled());
  EXPECT_FALSE(dialog->internet_enabled());
  EXPECT_EQ(Names(*dialog), std::vector<std::string>{"IT-01"});
}

TEST_F(StaffConfigTest, SavedServerIsPreselectedAndFollowsAcrossLists) {
  ASSERT_TRUE(winport::WritePrivateProfileString("CONNECT_LAN", "SERVER_IP", "10.1.0.2", CommsIniPath(kApp).c_str()));
  // The address passed in is in neither list and loses to the one saved in the ini file, which is
  // the second row of the head-office list.
  auto dialog = Open(kUserLevelStaff, kServerHeadOffice, "10.9.9.9");
  EXPECT_EQ(dialog->server_address, "10.1.0.2");
  EXPECT_EQ(dialog->selected_row(), 1);
  dialog->ChooseCustomer();
  EXPECT_EQ(dialog->selected_row(), 1) << "NET-02 holds the same address";
  // Row 0 of the internet list is 10.3.0.1. The list filled next falls back to ip_Staff.dat, which
  // lacks that address, so the selection becomes -1 instead of staying on row 0.
  dialog->SelectRow(0);
  dialog->FillList(kServerIndividual);
  EXPECT_EQ(dialog->selected_row(), -1) << "10.3.0.1 is not in the head-office list";
}

TEST_F(StaffConfigTest, TestPortsOnlyForTestServers) {
  auto dialog = Open(kUserLevelStaff, kServerHeadOffice);
  dialog->SelectRow(1);  // PN-01; the first notification only records its row
  dialog->ClickSelectPort();
  // Entry 2 is one of the test ports. PN-01 accepts it without a message.
  dialog->ChoosePort(2);
  EXPECT_EQ(dialog->port_index, 2);
  EXPECT_TRUE(responder_->boxes().empty());

  // Changing the server checks the port again. HQ-01 may not use it, so one box appears, the port
  // goes back to entry 0 and select port is turned off.
  dialog->SelectRow(0);  // HQ-01 with port 7777 chosen
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, winport::cp949(u8"현재 PN 서버와 Dev1 서버만 7777, 8080 포트 테스트가 가능합니다."));
  EXPECT_EQ(dialog->port_index, 0);
  EXPECT_EQ(dialog->select_port, 0);
  EXPECT_FALSE(dialog->port_combo_enabled());

  // Select port has to be turned on again, because the refusal switched it off. This time the port
  // is chosen after the server, and the same rule refuses it with a second box.
  dialog->ClickSelectPort();
  dialog->ChoosePort(3);
  EXPECT_EQ(responder_->boxes().size(), 2u);
  EXPECT_EQ(dialog->port_index, 0);
  dialog->ClickSelectPort();
  dialog->ChoosePort(1);
  EXPECT_EQ(dialog->port_index, 1) << "port 80 is for every server";
}

TEST_F(StaffConfigTest, VersionChecks) {
  auto dialog = Open(kUserLevelStaff, kServerHeadOffice);
  EXPECT_FALSE(dialog->parts_enabled());
  // Set so that the click below has something to clear: skipping the version check and downloading
  // everything exclude each other.
  dialog->download_all = 1;
  dialog->ClickNoVersion();
  // The three flags are 0 or 1, so a sum of 3 means that one click ticked them all, and 0 that
  // they are all clear.
  EXPECT_EQ(dialog->no_screens + dialog->no_modules + dialog->no_data_files, 3);
  EXPECT_TRUE(dialog->parts_enabled());
  EXPECT_EQ(dialog->download_all, 0);
  dialog->ClickNoVersion();
  EXPECT_EQ(dialog->no_screens + dialog->no_modules + dialog->no_data_files, 0);
  EXPECT_FALSE(dialog->parts_enabled());
  dialog->ClickNoVersion();
  // The exclusion works the other way too: this clears the main flag along with its three parts
  // and disables them.
  dialog->ClickDownloadAll();
  EXPECT_EQ(dialog->no_version + dialog->no_screens + dialog->no_modules + dialog->no_data_files, 0);
  EXPECT_FALSE(dialog->parts_enabled());
}

TEST_F(StaffConfigTest, OkWritesTheChoice) {
  struct Case {
    const char* name;
    int user_level;
    int imitation;
    int row;
    const char* server;
    const char* user_type;
  };
  // Replaces the list from SetUp with one that also has a mock-trading address, which the second
  // case needs.
  WriteList("ip.dat", {{"10.3.0.1", "NET-01"}}, "10.7.0.7");
  const Case cases[] = {
      {"staff with a row", kUserLevelStaff, 0, 0, "10.1.0.1", "1"},
      {"mock trading wins over the row", kUserLevelStaff, 1, 1, "10.7.0.7", "1"},
      {"customer", kUserLevelCustomer, 0, 0, "10.3.0.1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder_->ScriptDialog(IDD_STAFF_CONFIG, [&](winport::Dialog& dialog) {
      auto& staff = static_cast<CStaffConfigDlg&>(dialog);
      staff.SelectRow(c.row);
      staff.imitation = c.imitation;
      // The default entry overrides this, so SELECT_PORT is expected as "0" below.
      staff.select_port = 1;  // with the default port entry
      staff.no_modules = 1;
      dialog.ClickButton(winport::IDOK);
    });
    CStaffConfigDlg dialog(kApp);
    dialog.user_level = c.user_level;
    // Each level gets a list it is allowed to use, so the rules for user levels do not move it to
    // another one.
    dialog.server_type = c.user_level == kUserLevelStaff ? kServerHeadOffice : kServerInternet;
    EXPECT_EQ(dialog.DoModal(), winport::IDOK);
    EXPECT_EQ(Get("CONNECT_LAN", "SERVER_IP"), c.server);
    EXPECT_EQ(Get("CONNECT_LAN", "SERVER_IP_NEW"), c.server);
    EXPECT_EQ(Get("STARTER", "USERTYPE"), c.user_type);
    EXPECT_EQ(Get("STARTER", "SERVERTYPE"), std::to_string(dialog.server_type));
    EXPECT_EQ(Get("CONNECT", "PORT_INDEX"), "0");
    EXPECT_EQ(Get("PORTINFO", "PORT"), "15311");
    EXPECT_EQ(Get("CONNECT", "SELECT_PORT"), "0");
    EXPECT_EQ(Get("VERSION", "DOWNLOAD"), "1");
    // The stored value is the inverse of the check: no_modules = 1 writes "0". DOWNLOAD stays "1"
    // because no_version was not set.
    EXPECT_EQ(Get("VERSION", "MODULE_DOWNLOAD"), "0");
    EXPECT_EQ(Get("CONNECT", "IMITATION"), std::to_string(c.imitation));
  }
}

TEST_F(StaffConfigTest, NoListFileWritesNoServer) {
  responder_->ScriptDialog(IDD_STAFF_CONFIG, [](winport::Dialog& dialog) { dialog.ClickButton(winport::IDOK); });
  // SetUp wrote this file, so it has to go before the dialog is created.
  winport::RemoveFile(SystemFilePath(kApp, "ip_Staff.dat"));
  CStaffConfigDlg dialog(kApp);
  dialog.running = 1;
  EXPECT_EQ(dialog.DoModal(), winport::IDOK);
  EXPECT_TRUE(dialog.rows().empty());
  EXPECT_FALSE(dialog.download_all_enabled());
  EXPECT_FALSE(dialog.imitation_visible());
  // With no rows there is no address to store. OK still closes the dialog normally, and the key is
  // left out rather than written empty.
  EXPECT_EQ(Get("CONNECT_LAN", "SERVER_IP"), "<absent>");
}

}  // namespace
}  // namespace bootline
