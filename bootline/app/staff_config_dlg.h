// CStaffConfigDlg (dialog 180): the staff's connection settings — the user
// level, the server list to connect through (head office ip_Staff.dat,
// individual ip_it.dat, internet ip.dat) and its server, the port, what the
// update may skip, mock trading and the PC firewall.
//
// Check boxes, radio groups, the port combo and the server list are members
// and small handlers a user (or a responder script) drives; OnOK writes
// Comms.ini.  The 7777 and 8080 test ports are kept for servers whose names
// begin with "PN" or "Dev1".  Lives on the login window's thread.
#ifndef BOOTLINE_APP_STAFF_CONFIG_DLG_H_
#define BOOTLINE_APP_STAFF_CONFIG_DLG_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/comms_settings.h"
#include "app/link_set.h"
#include "app/server_list.h"
#include "app/skin/dib_helper.h"
#include "winport/gfx/bitmap.h"
#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"

namespace bootline {

inline constexpr winport::UINT IDD_STAFF_CONFIG = 180;
inline constexpr int kUserLevelStaff = 0;
inline constexpr int kUserLevelCustomer = 1;

class CStaffConfigDlg : public winport::Dialog {
 public:
  // The status line's grey and text; the face painted without a background.
  static constexpr winport::COLORREF kStatusColour = winport::RGB(200, 202, 204);
  static constexpr winport::COLORREF kStatusTextColour = winport::RGB(79, 79, 79);
  static constexpr winport::COLORREF kNoBackgroundColour = winport::RGB(255, 0, 0);

  CStaffConfigDlg(std::string app_folder, winport::HWND parent = 0);
  ~CStaffConfigDlg() override;

  // Set by the opener; read back on IDOK.
  int download_all = 0;      // 176
  int sync_server_time = 0;  // 177
  int ip_share = 0;          // 178
  int no_version = 0;        // 181, and the three below: the update skips them
  int no_screens = 0;        // 192
  int no_modules = 0;        // 193
  int no_data_files = 0;     // 195
  int user_level = kUserLevelStaff;
  int server_type = kServerHeadOffice;
  int select_port = 0;  // 239
  int imitation = 0;    // 194
  int pc_firewall = 0;  // 179
  int running = 0;
  int port_index = 0;  // combo 240
  std::string server_address;

  // What the dialog shows.
  const std::vector<ServerEntry>& rows() const { return rows_; }
  int selected_row() const { return selected_row_; }
  bool head_office_enabled() const { return head_office_enabled_; }
  bool individual_enabled() const { return individual_enabled_; }
  bool internet_enabled() const { return internet_enabled_; }
  bool parts_enabled() const { return parts_enabled_; }  // 192, 193, 195
  bool download_all_enabled() const { return !running; }
  bool imitation_visible() const { return imitation_visible_; }
  bool port_combo_enabled() const { return port_combo_enabled_; }
  const std::string& status_text() const { return status_text_; }
  static const std::vector<std::string>& PortEntries();

  // Radios 182 and 184.
  void ChooseStaff();
  void ChooseCustomer();
  // Radios 185, 186, 187.
  void FillList(int type);
  // The user selects a row (its change notification follows).
  void SelectRow(int row);
  void ClickNoVersion();    // 181
  void ClickDownloadAll();  // 176
  void ClickSelectPort();   // 239
  void ChoosePort(int entry);

  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  // The client area as the window shows it: the background (red without
  // one), then its buttons and status line.
  winport::Bitmap Snapshot();
  bool has_background() const { return background_ != nullptr; }

 private:
  // Look (staff_config_look.cpp): no title bar, the buttons, the
  // background read as a DIB and the window sized to it, the fixed places,
  // the colours and painting.
  void SetWindowLook();
  void LoadSkin();
  void PlaceControls();
  void PlaceAtParent();
  void Paint(winport::DeviceContext& dc);
  winport::LRESULT OnCtlColor(winport::WPARAM wParam, winport::LPARAM lParam);

  std::string ListFile(int type) const;
  bool TestServerSelected() const;
  void RefusePort();
  void RowChanged(int row);

  std::string app_folder_;
  CLinkSet links_;
  std::vector<ServerEntry> rows_;
  int selected_row_ = -1;
  int last_row_ = -1;
  std::string selected_name_;
  bool head_office_enabled_ = true;
  bool individual_enabled_ = true;
  bool internet_enabled_ = true;
  bool parts_enabled_ = true;
  bool imitation_visible_ = true;
  bool port_combo_enabled_ = false;
  std::string status_text_;
  HDIB background_;
  CPalette palette_;
  int background_width_ = 0;
  int background_height_ = 0;
  std::map<int, std::unique_ptr<winport::Control>> controls_;  // buttons 1, 2, 230-233; status 191
};

}  // namespace bootline

#endif  // BOOTLINE_APP_STAFF_CONFIG_DLG_H_
