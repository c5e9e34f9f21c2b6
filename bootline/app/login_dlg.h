// CLoginDlg, the launcher's one window (dialog 100, caption "Quillon Login").
//
// It owns the gateway client (every message goes to it first), the input
// model of its edits and toggles, the links of html.ini and the keyboard
// protection.  OnInitDialog prepares the window: folders, links, skin,
// sockets, keyboard protection, Comms.ini; then either waits for input, or
// — restarted after an update ("/R") — logs in by itself with the
// credentials of the login record, showing the version-failure notice first
// from the second restart on.  A start-up failure posts IDCANCEL to itself.
// Run modally by the application object on the user interface thread.
#ifndef BOOTLINE_APP_LOGIN_DLG_H_
#define BOOTLINE_APP_LOGIN_DLG_H_

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/keyboard_protection.h"
#include "app/launcher_resources.h"
#include "app/link_set.h"
#include "app/login_form.h"
#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"
#include "bootline/login_record.h"
#include "gateway/gateway_client.h"

namespace bootline {

inline constexpr winport::UINT IDD_LOGIN = 100;
inline constexpr const char* kLoginCaption = "Quillon Login";
// Where the terminal is installed in the sandbox.
inline constexpr const char* kApplicationFolder = "C:\\Velcor\\VelcorQuillon3";
inline constexpr winport::UINT UM_INITFOCUS = 30001;
inline constexpr winport::UINT UM_STATUSTEXT = 30004;
inline constexpr int IDC_SETTINGS = 157;
inline constexpr int IDC_STATUS = 158;

// The folders of an installation: its parent, and the common folder and
// program root from the Program Files folder of the registry.
InstallFolders FoldersOf(std::string app_folder);

class CLoginDlg : public CSkinDialog {
 public:
  // The status line's grey and text, and the labels' grey.
  static constexpr winport::COLORREF kStatusColour = winport::RGB(200, 202, 204);
  static constexpr winport::COLORREF kStatusTextColour = winport::RGB(79, 79, 79);
  static constexpr winport::COLORREF kLabelColour = winport::RGB(239, 239, 239);
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 520;

  // `record` is the application's working copy of the login record (zero at
  // a normal start).
  explicit CLoginDlg(std::string app_folder = kApplicationFolder, LoginShareRecord record = {});
  ~CLoginDlg() override;

  bool OnInitDialog() override;
  // Takes over the focused edit, saves the login settings and ends the
  // window with IDOK.
  void OnOK() override;
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  // Takes Caps Lock pressed in the password edit (warning when it turns on).
  bool PreTranslateMessage(winport::MSG& msg) override;

  GatewayClient& gateway() { return gateway_; }
  // The input state; empty until Comms.ini was read.
  LoginForm* form() { return form_ ? &*form_ : nullptr; }
  const std::string& status_text() const { return status_text_; }
  const InstallFolders& folders() const { return folders_; }
  const std::string& program_root() const { return program_root_; }
  const LoginShareRecord& login_record() const { return record_; }
  bool keyboard_protected() const { return keyboard_protected_; }
  // "모든 파일 다시 받기" as the settings dialogs left it.
  int download_all() const { return download_all_; }
  // Rounds of the focus message handled so far.
  int init_focus_rounds() const { return init_focus_rounds_; }
  // Set once the main program has told the launcher to close.
  bool main_program_closed() const { return main_program_closed_; }

 private:
  bool Fail();  // posts IDCANCEL; FALSE for OnInitDialog
  // Layout and look (login_layout.cpp): the controls at their places with
  // the skin, the toggles' pictures, no title bar and the icon, and the
  // messages of colours, cursor, icon and the click area.
  void CreateControls();
  void PlaceControls();
  void ShowToggle(int id, bool on);
  void ShowSettingsToggles();
  void SetWindowLook();
  void PaintControl(winport::DeviceContext& dc, winport::HWND child) override;
  std::optional<winport::LRESULT> HandleLookMessage(winport::UINT message, winport::WPARAM wParam,
                                                    winport::LPARAM lParam);
  bool StartKeyboardProtection();
  void DeleteDebugPrograms() const;
  // The automatic re-login; false when the record holds no user id.
  bool RestartLogin();
  void OnSettings();
  void OnToggle(int id);

  const std::string app_folder_;
  InstallFolders folders_;
  std::string program_root_;
  LoginShareRecord record_;
  GatewayClient gateway_;
  CLinkSet links_;
  KeyboardProtection keyboard_;
  bool keyboard_protected_ = false;
  std::optional<LoginForm> form_;
  winport::RECT click_area_{};
  std::string status_text_;
  int init_focus_rounds_ = 0;
  int download_all_ = 0;
  std::array<std::unique_ptr<CSkinButton>, 15> buttons_;
  std::array<std::unique_ptr<winport::Control>, 4> fields_;  // edits 154, 155, 159 and status 158
  const winport::Icon icon_ = LoadLauncherIcon(32);
  std::atomic<bool> main_program_closed_{false};
};

}  // namespace bootline

#endif  // BOOTLINE_APP_LOGIN_DLG_H_
