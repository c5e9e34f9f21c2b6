// The small modal dialogs of the login window: the order-certificate
// question (COrderCertDlg, dialog 150), the version-failure notice
// (CVersionFailDlg, dialog 182) and the customer's connection settings
// (CLoginConfigDlg, dialog 149).
//
// Their check boxes and port choice are members that the user (or a
// responder script) sets before pressing OK; OnOK writes Comms.ini under the
// application folder the opener gives.  Pages open through the browser
// stand-in, web addresses only.  Live on the login window's thread.
#ifndef BOOTLINE_APP_SETTINGS_DIALOGS_H_
#define BOOTLINE_APP_SETTINGS_DIALOGS_H_

#include <string>
#include <vector>

#include "app/link_set.h"
#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"
#include "winport/shell/dialog.h"

namespace bootline {

inline constexpr winport::UINT IDD_LOGIN_CONFIG = 149;
inline constexpr winport::UINT IDD_ORDER_CERT = 150;
inline constexpr winport::UINT IDD_VERSION_FAIL = 182;
inline constexpr int IDC_TROUBLESHOOTING = 242;
inline constexpr int IDC_SELF_CHECK = 244;

class COrderCertDlg : public CSkinDialog {
 public:
  COrderCertDlg(std::string app_folder, winport::HWND parent = 0);

  // Box 176: the certificate password is saved and entered automatically.
  int save_cert_password = 0;

  bool OnInitDialog() override;
  // USE_ORDERCERT := "0" when box 176 is checked, else "1".
  void OnOK() override;

 private:
  std::string app_folder_;
  CSkinButton ok_button_;
};

class CVersionFailDlg : public winport::Dialog {
 public:
  explicit CVersionFailDlg(winport::HWND parent = 0);

  void SetTroubleshootingUrl(std::string url) { url_ = std::move(url); }
  // The notice's text (CP949).
  static std::string Message();

  // Button 242 opens the troubleshooting page, then closes like "종료".
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;

 private:
  std::string url_;
};

class CLoginConfigDlg : public CSkinDialog {
 public:
  CLoginConfigDlg(std::string app_folder, winport::HWND parent = 0);

  // Set by the opener; read back on IDOK.
  int download_all = 0;      // 176
  int sync_server_time = 0;  // 177
  int ip_share = 0;          // 178
  int select_port = 0;       // 239
  int imitation = 0;         // 181
  int pc_firewall = 0;       // 179, read from Comms.ini at start
  int port_index = 0;        // combo 240
  int running = 0;

  // What the dialog shows once initialised.
  bool download_all_enabled() const { return !running; }
  bool imitation_visible() const { return imitation_visible_; }
  bool port_combo_enabled() const { return select_port != 0; }
  static const std::vector<std::string>& PortEntries();

  // Box 239 clicked: select port flips; off sends the combo back to entry 0.
  void ClickSelectPort();
  // Combo 240 changed; entry 0 clears select port.
  void ChoosePort(int entry);

  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;

 private:
  std::string app_folder_;
  CLinkSet links_;
  bool imitation_visible_ = true;
};

// Starts "VelcorCheck\vqselfcheck.exe" beside the application folder as one
// program with no arguments; a failure shows the box.  True when started.
bool StartSelfCheck(std::string_view app_folder);

}  // namespace bootline

#endif  // BOOTLINE_APP_SETTINGS_DIALOGS_H_
