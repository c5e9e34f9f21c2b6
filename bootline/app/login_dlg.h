// CLoginDlg, the launcher's one window (dialog 100, caption "Quillon Login").
//
// It owns the gateway client (every message goes to it first), the input
// model of its edits and toggles, the links of html.ini and the keyboard
// protection.  OnInitDialog prepares the window: folders, links, skin,
// sockets, keyboard protection, Comms.ini, version log; then either waits for
// input, or — restarted after an update ("/R") — logs in by itself with the
// credentials of the login record, showing the version-failure notice first
// from the second restart on.  A start-up failure posts IDCANCEL to itself.
// OnOK runs the login flow (login_flow.cpp); the window is the install host
// of its list, download and installation steps.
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
#include "app/progress_mng.h"
#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"
#include "bootline/install_place.h"
#include "bootline/login_record.h"
#include "bootline/share_mem.h"
#include "gateway/gateway_client.h"
#include "install/install_host.h"
#include "install/version_log.h"

namespace bootline {

inline constexpr winport::UINT IDD_LOGIN = 100;
inline constexpr const char* kLoginCaption = "Quillon Login";
inline constexpr winport::UINT UM_INITFOCUS = 30001;
inline constexpr int IDC_SETTINGS = 157;
inline constexpr int IDC_STATUS = 158;

// The folders of an installation: its parent, and the common folder and
// program root from the Program Files folder of the registry.
InstallFolders FoldersOf(std::string app_folder);

class CLoginDlg : public CSkinDialog, public InstallHost {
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
  // The login flow (login_flow.cpp): input checks, connection, updates,
  // logon, the login record and the start of the main program; the window
  // closes once the main program is up.
  void OnOK() override;
  // Stops a running flow (the window stays open), or closes an idle window.
  void OnCancel() override;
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
  // True once the flow started the main program; another thread may wait
  // for it (std::atomic::wait).
  const std::atomic<bool>& main_program_started() const { return main_program_started_; }
  bool busy() const { return busy_; }

  // InstallHost (login_flow.cpp).
  InstallFolders Folders() const override { return folders_; }
  bool DownloadsCancelled() const override;
  void WriteVersionLog(std::string_view text) override;
  void PumpMessages() override;
  void SetStatusText(const std::string& text) override { status_text_ = text; }
  void ShowWarning(const std::string& text) override;
  bool ProgressRunning() const override { return progress_.started(); }
  void StartProgress() override;
  void SetOverallPos(int percent) override { progress_.SetOverallPos(percent); }
  void SetProgressText(int index, const std::string& text) override { progress_.SetProgressText(index, text); }
  void SetDownloadCounters(int done, int total) override;
  bool RequestFile(const std::string& name, int kind, int progress, std::optional<ListEntry> listed) override;
  void ClearZipError() override { gateway_.ClearZipError(); }
  bool ProgramRunning(std::string_view name) const override;
  void EndProgram(std::string_view name, int wait_ms) override;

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

  // The flow's parts (login_flow.cpp).
  void PrepareFlow(const CommsSettings& settings);
  // Enter-key handling and the input checks; false to stop.
  bool EnterKey();
  bool CheckInput();
  // Connection and the gateway's confirmation; false when the flow ended.
  bool Connect();
  // Steps before the logon; false when the flow ended.
  bool UpdateLauncher(class ListSteps& steps);
  // A running terminal program holds files of the update: the launcher ends.
  bool RefusedUpdate();
  // True when new copies of the launcher's own files wait for the updater.
  bool SelfUpdateArrived(class ListSteps& steps);
  void HandOverToUpdater();
  bool UpdateUserFiles(class ListSteps& steps);
  void StartMainProgram();
  void SetInputEnabled(bool enabled);
  // Gives the user the inputs back when a flow stops with the window open:
  // after a connection that failed or after a cancel of a running flow.  The two differ in the certificate inputs and in
  // whether the passwords are kept (login_flow.cpp).
  enum class InputsBack { kAfterFailedConnection, kAfterCancel };
  void GiveInputsBack(InputsBack after);
  void WriteLoginRecord(bool for_main_program);
  void EndProgress();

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
  std::atomic<bool> main_program_started_{false};
  bool busy_ = false;
  // The files of the master and launcher lists arrived as the lists name
  // them; else those lists are kept for the next run.
  bool launcher_files_match_ = true;
  bool tradestation_installed_ = false;
  std::string local_ip_, local_mac_;
  std::optional<VersionLog> version_log_;
  CProgressMng progress_;
  // Opened when the record is first written, so the program it is written
  // for finds it while this window lives.
  std::optional<CShareMem> record_share_;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_LOGIN_DLG_H_
