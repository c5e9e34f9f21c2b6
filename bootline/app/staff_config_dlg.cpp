/*
 * Turns the clicks of the staff settings dialog into one consistent set of choices and writes them
 * to Comms.ini on OK. OnInitDialog merges the opener's values with the saved server and firewall
 * setting, and the user level then decides which server list FillList reads. The click handlers
 * change members only, clearing settings that exclude each other. Row and port changes both
 * enforce the test-port rule through RefusePort.
 */
#include "app/staff_config_dlg.h"

#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/shell/message_box.h"
#include "winport/base/paint_messages.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

constexpr int kRadioStaff = 182;
constexpr int kRadioCustomer = 184;
constexpr int kRadioHeadOffice = 185;
constexpr int kRadioInternet = 187;
constexpr int kCheckDownloadAll = 176;
constexpr int kCheckNoVersion = 181;
constexpr int kCheckSelectPort = 239;
constexpr int kMaxServers = 99;
constexpr int kValueBuffer = 260;

}  // namespace

CStaffConfigDlg::CStaffConfigDlg(std::string app_folder, winport::HWND parent)
    : Dialog(IDD_STAFF_CONFIG, parent), app_folder_(std::move(app_folder)) {
  // The window starts with a caption, which SetWindowLook strips during OnInitDialog.
  set_template_style(winport::WS_CAPTION);
}

// The position is the value of port_index: 0 is the default port, 1 is 80, 2 and 3 are the test
// ports. The port checks rely on this order, and the range check in OnInitDialog on there being
// four entries.
const std::vector<std::string>& CStaffConfigDlg::PortEntries() {
  static const std::vector<std::string> entries = {winport::cp949(u8"기본포트"), "80", "7777", "8080"};
  return entries;
}

// A type other than head office or internet means the individual list, which falls back to
// ip_Staff.dat when ip_it.dat does not exist.
std::string CStaffConfigDlg::ListFile(int type) const {
  if (type == kServerHeadOffice) return SystemFilePath(app_folder_, "ip_Staff.dat");
  if (type == kServerInternet) return SystemFilePath(app_folder_, "ip.dat");
  const std::string individual = SystemFilePath(app_folder_, "ip_it.dat");
  return winport::IsFile(individual) ? individual : SystemFilePath(app_folder_, "ip_Staff.dat");
}

bool CStaffConfigDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetWindowLook();
  links_.LoadHtmlIni(app_folder_);
  PlaceAtParent();
  const std::string ini = CommsIniPath(app_folder_);
  const std::string saved = winport::GetProfileText("CONNECT_LAN", "SERVER_IP", "", ini, kValueBuffer);
  // A saved address replaces the opener's. FillList matches rows against it, so it has to be in
  // place before a list is filled.
  if (!saved.empty()) server_address = saved;
  // ChooseCustomer and ChooseStaff fill a list only when they must leave a server type the level
  // does not take; the check after each call covers a type that could stay.
  if (user_level == kUserLevelCustomer) {
    ChooseCustomer();
    if (server_type == kServerIndividual || server_type == kServerInternet) FillList(server_type);
  } else {
    ChooseStaff();
    if (server_type == kServerHeadOffice || server_type == kServerIndividual) FillList(server_type);
  }
  if (running) download_all = 0;
  imitation_visible_ = !ServerList(SystemFilePath(app_folder_, "ip.dat")).MockServer("").ip.empty();
  port_combo_enabled_ = select_port != 0;
  // Keeps port_index inside PortEntries, and at 0 while select_port is off.
  if (port_index < 0 || port_index > 3) port_index = 0;
  if (!select_port) port_index = 0;
  status_text_ = winport::cp949(u8"접속 환경설정을 선택해 주십시오.");
  if (!no_version) parts_enabled_ = false;
  pc_firewall = winport::GetPrivateProfileInt("STARTER", "PC_FIREWALL", 0, ini.c_str());
  return true;
}

// Staff get head office plus one other list: individual when ip_it.dat exists, internet otherwise.
// A current internet choice moves to head office in both cases.
void CStaffConfigDlg::ChooseStaff() {
  user_level = kUserLevelStaff;
  head_office_enabled_ = true;
  const bool individual_list = winport::IsFile(SystemFilePath(app_folder_, "ip_it.dat"));
  individual_enabled_ = individual_list;
  internet_enabled_ = !individual_list;
  if (server_type == kServerInternet) FillList(kServerHeadOffice);
}

void CStaffConfigDlg::ChooseCustomer() {
  user_level = kUserLevelCustomer;
  head_office_enabled_ = false;
  individual_enabled_ = true;
  internet_enabled_ = true;
  if (server_type == kServerHeadOffice) FillList(kServerInternet);
}

void CStaffConfigDlg::FillList(int type) {
  server_type = type;
  // The selected address is saved before the rows go, so the same server is selected again if the
  // new list has it. Otherwise server_address still holds it for the next list.
  if (selected_row_ >= 0) server_address = rows_[static_cast<std::size_t>(selected_row_)].ip;
  rows_.clear();
  selected_row_ = -1;
  const winport::ProfileSnapshot list(ListFile(type));
  int count = list.Int("TOTAL", "COUNT", 0);
  // A count outside 0 to 99 gives an empty list, not a shortened one.
  if (count < 0 || count > kMaxServers) count = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string section = winport::Format("%02d", i);
    ServerEntry row{list.Text(section, "IP", "", kValueBuffer), list.Text(section, "SRVNAME", "", kValueBuffer)};
    // Section "01" is row 0. If several rows share the address, the last one is selected.
    if (row.ip == server_address) selected_row_ = i - 1;
    rows_.push_back(std::move(row));
  }
}

// An index outside the list leaves the selection alone, though RowChanged still receives it.
void CStaffConfigDlg::SelectRow(int row) {
  if (row >= 0 && row < static_cast<int>(rows_.size())) selected_row_ = row;
  RowChanged(row);
}

bool CStaffConfigDlg::TestServerSelected() const {
  return selected_name_.starts_with("PN") || selected_name_.starts_with("Dev1");
}

void CStaffConfigDlg::RefusePort() {
  winport::MessageBox(hwnd(), winport::cp949(u8"현재 PN 서버와 Dev1 서버만 7777, 8080 포트 테스트가 가능합니다."),
                      winport::GetAppTitle());
  select_port = 0;
  port_combo_enabled_ = false;
  port_index = 0;
}

void CStaffConfigDlg::RowChanged(int row) {
  // The first row reported becomes the reference, so it does not count as a change.
  if (last_row_ < 0) last_row_ = row;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  selected_name_ = rows_[static_cast<std::size_t>(row)].name;
  if (row == last_row_) return;
  // Moving from a "PN" server to an ordinary one with entry 2 (7777) chosen resets the port to
  // entry 0; entry 1 (80) is kept.
  if (!TestServerSelected() && select_port && port_index > 1) RefusePort();
  last_row_ = row;
}

void CStaffConfigDlg::ClickNoVersion() {
  no_version = !no_version;
  // The three parts follow the main box in both directions, and can be set apart from it only
  // while it is on.
  no_screens = no_modules = no_data_files = no_version;
  parts_enabled_ = no_version != 0;
  download_all = 0;
}

void CStaffConfigDlg::ClickDownloadAll() {
  download_all = !download_all;
  // Downloading everything excludes skipping, so the skip flags are cleared whichever way the box
  // turns.
  no_version = no_screens = no_modules = no_data_files = 0;
  parts_enabled_ = false;
}

void CStaffConfigDlg::ClickSelectPort() {
  select_port = !select_port;
  if (!select_port) port_index = 0;
  port_combo_enabled_ = select_port != 0;
}

void CStaffConfigDlg::ChoosePort(int entry) {
  port_index = entry;
  // Entry 0 also switches the port choice off, and the combo stays disabled until ClickSelectPort
  // turns it on again.
  if (entry == 0) {
    port_combo_enabled_ = false;
    select_port = 0;
  } else if (entry >= 2 && !TestServerSelected()) {
    RefusePort();
  }
}

void CStaffConfigDlg::OnOK() {
  const std::string ini = CommsIniPath(app_folder_);
  ConnectionChoice choice{sync_server_time, ip_share, port_index, select_port, imitation, pc_firewall};
  WriteConnectionChoice(app_folder_, choice, PortEntries());
  // Taken back from the struct after the call, so the opener reads the value the struct ended
  // with.
  select_port = choice.select_port;
  const std::pair<const char*, int> parts[] = {{"DOWNLOAD", no_version},
                                               {"SCREEN_DOWNLOAD", no_screens},
                                               {"MODULE_DOWNLOAD", no_modules},
                                               {"DAT_DOWNLOAD", no_data_files}};
  for (const auto& [key, skipped] : parts) {
    // The members say what to skip while the keys say what to download, so no_screens = 1 writes
    // SCREEN_DOWNLOAD as "0".
    winport::WritePrivateProfileString("VERSION", key, skipped ? "0" : "1", ini.c_str());
  }
  std::string server;
  // Mock trading takes its server from ip.dat and overrides the selected row. With no address from
  // either source, both server keys keep their old values.
  if (imitation == 1) {
    server = ServerList(SystemFilePath(app_folder_, "ip.dat")).MockServer("").ip;
  } else if (selected_row_ >= 0) {
    server = rows_[static_cast<std::size_t>(selected_row_)].ip;
  }
  if (!server.empty()) {
    winport::WritePrivateProfileString("CONNECT_LAN", "SERVER_IP", server.c_str(), ini.c_str());
    winport::WritePrivateProfileString("CONNECT_LAN", "SERVER_IP_NEW", server.c_str(), ini.c_str());
  }
  // The stored digit is the reverse of the member: customer is 1 here but "0" in the file.
  winport::WritePrivateProfileString("STARTER", "USERTYPE", user_level == kUserLevelCustomer ? "0" : "1",
                                     ini.c_str());
  winport::WritePrivateProfileString("STARTER", "SERVERTYPE", std::to_string(server_type).c_str(), ini.c_str());
  EndDialog(winport::IDOK);
}

bool CStaffConfigDlg::OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) {
  if (OpenBanner(links_, id)) return true;
  switch (id) {
    case kRadioStaff:
      ChooseStaff();
      return true;
    case kRadioCustomer:
      ChooseCustomer();
      return true;
    case kRadioHeadOffice:
    case kRadioHeadOffice + 1:
    case kRadioInternet:
      // The three radio ids are consecutive, so the subtraction gives the server type: 185 is 0,
      // 186 is 1, 187 is 2.
      FillList(id - kRadioHeadOffice);
      return true;
    case kCheckDownloadAll:
      ClickDownloadAll();
      return true;
    case kCheckNoVersion:
      ClickNoVersion();
      return true;
    case kCheckSelectPort:
      ClickSelectPort();
      return true;
    default:
      return Dialog::OnCommand(id, code, control);
  }
}

}  // namespace bootline
