/*
 * Runs three small dialogs that gather a choice from the user and, for two of them, write it to
 * the settings file on OK. The connection dialog first brings its members into agreement in
 * OnInitDialog, keeps the port index and the port box in step while the user clicks, and saves
 * them together in OnOK. The self-check button starts a separate program and leaves the dialog
 * open.
 */
#include "app/settings_dialogs.h"

#include "app/comms_settings.h"
#include "app/server_list.h"
#include "app/skin/skin_loader.h"
#include "winport/os/ini.h"
#include "winport/shell/message_box.h"
#include "winport/os/process.h"
#include "winport/base/text.h"

namespace bootline {

COrderCertDlg::COrderCertDlg(std::string app_folder, winport::HWND parent)
    : CSkinDialog(IDD_ORDER_CERT, parent), app_folder_(std::move(app_folder)) {
  set_caption(winport::cp949(u8"인증비밀번호 매번입력 체크 저장"));
}

bool COrderCertDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  // The button must exist before the skin is loaded, because the lookup passed below hands out its
  // address.
  ok_button_.CreateChild("Button", hwnd(), winport::IDOK);
  LoadWindowSkin(*this, app_folder_, kOrderCertificateSkin,
                 [this](int id) { return id == winport::IDOK ? &ok_button_ : nullptr; });
  return true;
}

void COrderCertDlg::OnOK() {
  // The setting is the inverse of the box: it says whether to ask for the password, so a saved
  // password writes "0".
  winport::WritePrivateProfileString("STARTER", "USE_ORDERCERT", save_cert_password ? "0" : "1",
                                     CommsIniPath(app_folder_).c_str());
  EndDialog(winport::IDOK);
}

CVersionFailDlg::CVersionFailDlg(winport::HWND parent) : Dialog(IDD_VERSION_FAIL, parent) { set_caption("Quillon3"); }

std::string CVersionFailDlg::Message() {
  return winport::cp949(
      u8"일부 파일의 버전처리가 실패하였습니다.\n"
      u8"\n"
      u8"'진행' 버튼을 누르시면 버전처리가 실패한 파일을\n"
      u8"제외하고 나머지 파일은 버전처리가 계속 진행되고,\n"
      u8"'종료' 버튼을 누르시면 종료됩니다.\n"
      u8"\n"
      u8"'장애시 조치사항' 버튼을 누르시면 당사 홈페이지의\n"
      u8"응급 조치 사항을 설명한 페이지로 이동합니다.\n"
      u8"\n"
      u8"계속 진행하시겠습니까?\n");
}

bool CVersionFailDlg::OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) {
  if (id != IDC_TROUBLESHOOTING) return Dialog::OnCommand(id, code, control);
  // Without a URL the button just closes the dialog, with the same result as cancelling.
  if (!url_.empty()) OpenBrowserWindow(BrowserRequest{.url = url_});
  EndDialog(winport::IDCANCEL);
  return true;
}

CLoginConfigDlg::CLoginConfigDlg(std::string app_folder, winport::HWND parent)
    : CSkinDialog(IDD_LOGIN_CONFIG, parent), app_folder_(std::move(app_folder)) {
  set_caption(winport::cp949(u8"환경설정"));
}

// The order matters: port_index is a position in this list, 0 for the default port and 1 for "80".
const std::vector<std::string>& CLoginConfigDlg::PortEntries() {
  static const std::vector<std::string> entries = {winport::cp949(u8"기본포트"), "80"};
  return entries;
}

bool CLoginConfigDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  links_.LoadHtmlIni(app_folder_);
  // While running is set the full download cannot be chosen, so a value left by the opener is
  // cleared.
  if (running) download_all = 0;
  // The mock-investment choice is shown when ip.dat gives that server an address.
  imitation_visible_ = !ServerList(SystemFilePath(app_folder_, "ip.dat")).MockServer("").ip.empty();
  if (port_index < 0 || port_index > 1) port_index = 0;
  // Runs after the range check: an index of 1 with the port box off also goes back to 0.
  if (!select_port) port_index = 0;
  // Replaces whatever the opener put in pc_firewall; the other members keep the opener's values.
  pc_firewall = winport::GetPrivateProfileInt("STARTER", "PC_FIREWALL", 0, CommsIniPath(app_folder_).c_str());
  return true;
}

void CLoginConfigDlg::ClickSelectPort() {
  select_port = !select_port;
  if (!select_port) port_index = 0;
}

// Picking entry 1 leaves select_port alone; the box itself is switched on by ClickSelectPort.
void CLoginConfigDlg::ChoosePort(int entry) {
  port_index = entry;
  if (entry == 0) select_port = 0;
}

void CLoginConfigDlg::OnOK() {
  ConnectionChoice choice{sync_server_time, ip_share, port_index, select_port, imitation, pc_firewall};
  WriteConnectionChoice(app_folder_, choice, PortEntries());
  // Copied back so that the opener reads the value the choice holds after writing.
  select_port = choice.select_port;
  EndDialog(winport::IDOK);
}

bool CLoginConfigDlg::OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) {
  if (OpenBanner(links_, id)) return true;
  if (id == IDC_SELF_CHECK) {
    StartSelfCheck(app_folder_);
    return true;
  }
  return CSkinDialog::OnCommand(id, code, control);
}

bool StartSelfCheck(std::string_view app_folder) {
  const std::size_t cut = app_folder.rfind('\\');
  // Swaps the folder's last part for the checker's path: "C:\App\bin" gives
  // "C:\App\VelcorCheck\vqselfcheck.exe". The folder must come without a trailing backslash, or
  // only that backslash is cut off.
  const std::string program =
      std::string(app_folder.substr(0, cut == std::string_view::npos ? 0 : cut)) + "\\VelcorCheck\\vqselfcheck.exe";
  // The quoted path is the whole command line: one program, no arguments,
  // and no shell reads it.
  winport::ProcessOptions options;
  options.command_line = '"' + program + '"';
  if (winport::StartProcess(options)) return true;
  winport::MessageBox(0,
                      winport::cp949(u8"VelcorHTS점검프로그램를 실행하지 못 했습니다. 모든 파일 다시 받기 후 다시 "
                                     u8"실행하시기 바랍니다."),
                      winport::GetAppTitle());
  return false;
}

}  // namespace bootline
