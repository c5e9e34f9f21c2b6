#include "app/login_dlg.h"

#include "app/bootline_app.h"
#include "app/caps_lock_warning.h"
#include "app/comms_settings.h"
#include "app/process_tools.h"
#include "app/registered_messages.h"
#include "app/scramble.h"
#include "app/settings_dialogs.h"
#include "app/staff_config_dlg.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/ui/keyboard.h"
#include "winport/ui/message_loop.h"
#include "winport/shell/message_box.h"
#include "winport/base/paint_messages.h"
#include "winport/os/registry.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

using namespace winport;

namespace {

constexpr DWORD kCrashReportWaitMs = 1000;
// The system's error-reporting tools, left behind by an earlier crash.
constexpr const char* kCrashReporters[] = {"dwwin", "WerFault", "drwtsn32"};

std::string FolderOf(std::string_view path) {
  const std::size_t cut = path.rfind('\\');
  return std::string(path.substr(0, cut == std::string_view::npos ? 0 : cut));
}

std::string ProgramFilesFromRegistry() {
  constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion";
  if (auto x86 = RegReadText(HKEY_LOCAL_MACHINE, kKey, "ProgramFilesDir (x86)")) return *x86;
  return RegReadText(HKEY_LOCAL_MACHINE, kKey, "ProgramFilesDir").value_or("");
}

// The values both settings dialogs are opened with, and take back on OK.
template <typename SettingsDialog>
void Offer(SettingsDialog& dialog, const CommsSettings& s, bool running) {
  dialog.sync_server_time = s.sync_server_time;
  dialog.ip_share = s.ip_share;
  dialog.select_port = s.select_port;
  dialog.port_index = s.port_index;
  dialog.imitation = s.imitation;
  dialog.running = running;
}

template <typename SettingsDialog>
void TakeBack(const SettingsDialog& dialog, CommsSettings& s, int& download_all) {
  download_all = dialog.download_all;
  s.sync_server_time = dialog.sync_server_time;
  s.ip_share = dialog.ip_share;
  s.select_port = dialog.select_port;
  s.port_index = dialog.port_index;
  s.imitation = dialog.imitation;
}

}  // namespace

InstallFolders FoldersOf(std::string app_folder) {
  InstallFolders folders;
  folders.parent = FolderOf(app_folder);
  folders.application = std::move(app_folder);
  folders.common = ProgramFoldersFrom(ProgramFilesFromRegistry()).common;
  return folders;
}

CLoginDlg::CLoginDlg(std::string app_folder, LoginShareRecord record)
    : CSkinDialog(IDD_LOGIN),
      app_folder_(std::move(app_folder)),
      folders_(FoldersOf(app_folder_)),
      program_root_(ProgramFoldersFrom(ProgramFilesFromRegistry()).program_root),
      record_(std::move(record)),
      gateway_(folders_),
      progress_(app_folder_) {
  set_caption(kLoginCaption);
  set_template_style(WS_CAPTION);
}

CLoginDlg::~CLoginDlg() {
  // The socket's worker reaches the progress display and the version log.
  gateway_.HostDisconnect();
  if (hwnd() != 0) DestroyWindow(hwnd());
}

bool CLoginDlg::Fail() {
  PostMessage(hwnd(), WM_COMMAND, IDCANCEL);
  return false;
}

bool CLoginDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  click_area_ = ReadClickArea(app_folder_);
  links_.LoadHtmlIni(app_folder_);
  UseBrowserForBalloonLinks();
  for (const char* reporter : kCrashReporters) EndProcessSafely(FindProcessByName(reporter), kCrashReportWaitMs);
  CreateControls();
  SetWindowLook();
  if (!SocketLayerStart()) {
    MessageBox(hwnd(), "Socket Initiate Failed", "Bootline");
    return Fail();
  }
  gateway_.SetWindow(hwnd());
  gateway_.DebugLink().AnnounceToCommsLog(hwnd());
  CreateFolderTree(app_folder_);
  if (!StartKeyboardProtection()) return Fail();
  SetWindowPos(hwnd(), 0, 0, 0, kWidth, kHeight, SWP_NOMOVE);
  CenterWindow(hwnd(), parent());

  const std::optional<CommsSettings> settings = ReadCommsSettings(app_folder_);
  if (!settings) {
    MessageBox(hwnd(), "GetPathIniFile() Comms.ini file not found", GetAppTitle());
    return Fail();
  }
  form_.emplace(*settings);
  form_->SetFocusListener([this](int id) {
    if (id == IDC_PASSWORD) WarnIfCapsLockOn(hwnd(), form_->edit(IDC_PASSWORD).text.size());
  });
  ShowSettingsToggles();
  PrepareFlow(*settings);
  status_text_ = cp949(u8"ID 와 비밀번호를 입력해 주십시오.");
  if (settings->server_type == kServerNoStaffList) DeleteDebugPrograms();

  if (record_.nRestartCount >= 2) {
    CVersionFailDlg notice(hwnd());
    notice.SetTroubleshootingUrl(links_.url(Link::kTroubleshooting));
    if (notice.DoModal() == IDCANCEL) {
      OnCancel();
      return true;
    }
  }
  if (record_.nRestartCount != 0 && RestartLogin()) return true;
  PostMessage(hwnd(), UM_INITFOCUS, 0, 0);
  return true;
}

bool CLoginDlg::StartKeyboardProtection() {
  keyboard_protected_ = keyboard_.Start(app_folder_) != 0;
  if (keyboard_protected_) return true;
  if (MessageBox(hwnd(), KeyboardProtectionWarning(), KeyboardProtectionCaption(),
                 MB_OKCANCEL | MB_ICONINFORMATION) != IDCANCEL) {
    return true;
  }
  links_.Open(Link::kKbProtect);
  return false;
}

void CLoginDlg::DeleteDebugPrograms() const {
  for (const char* program : {"\\stoplosslogviewer.exe", "\\vqcommsdbg.exe"}) {
    const std::string path = folders_.common + program;
    if (IsFile(path)) RemoveFile(path);
  }
}

bool CLoginDlg::RestartLogin() {
  const std::string key = ScrambleKeyFromSettings(CommsIniPath(app_folder_));
  auto plain = [&](std::string text) {
    if (record_.nScrambled == 1) UnscrambleText(text, key);
    return text;
  };
  std::string user_id = plain(record_.szUserId);
  if (user_id.empty()) {
    record_.nRestartCount = 0;
    return false;
  }
  form_->Restore(std::move(user_id), plain(record_.szPassword), plain(record_.szCertPassword));
  OnOK();
  return true;
}

void CLoginDlg::OnSettings() {
  LoginForm& form = *form_;
  CommsSettings& s = form.settings();
  const bool running = FindProcessByName("VQRun") != 0 || FindProcessByName("VQMini") != 0;
  if (!IsFile(SystemFilePath(app_folder_, "ip_Staff.dat"))) {
    CLoginConfigDlg dialog(app_folder_, hwnd());
    Offer(dialog, s, running);
    if (dialog.DoModal() == IDOK) TakeBack(dialog, s, download_all_);
  } else {
    CStaffConfigDlg dialog(app_folder_, hwnd());
    Offer(dialog, s, running);
    dialog.server_type = s.server_type;
    dialog.server_address = gateway_.server_address();
    dialog.user_level = s.user_type == 0 ? kUserLevelCustomer : kUserLevelStaff;
    dialog.no_version = !s.download;
    dialog.no_screens = !s.screen_download;
    dialog.no_modules = !s.module_download;
    dialog.no_data_files = !s.dat_download;
    if (dialog.DoModal() == IDOK) {
      TakeBack(dialog, s, download_all_);
      s.server_type = dialog.server_type;
      s.download = !dialog.no_version;
      s.screen_download = !dialog.no_screens;
      s.module_download = !dialog.no_modules;
      s.dat_download = !dialog.no_data_files;
      s.user_type = dialog.user_level == kUserLevelCustomer ? 0 : 1;
    }
  }
  form.AfterSettings();
}

void CLoginDlg::OnToggle(int id) {
  LoginForm& form = *form_;
  if (id == IDC_SAVE_ID) {
    form.ToggleSaveId();
    ShowToggle(id, form.settings().idsave != 0);
  } else if (id == IDC_INQUIRY_ONLY) {
    form.ToggleInquiryOnly();
    ShowToggle(id, form.settings().only_inquiry != 0);
  } else {
    const bool ask = form.ToggleOrderCert(app_folder_);
    ShowToggle(id, form.settings().use_order_cert != 0);
    if (ask) COrderCertDlg(app_folder_, hwnd()).DoModal();
  }
}

bool CLoginDlg::OnCommand(WORD id, WORD code, HWND control) {
  if (OpenBanner(links_, id)) return true;
  // A click on the login button takes the focus, unlike the Enter key.
  if (id == IDOK && control != 0 && form_) form_->SetFocus(IDOK);
  switch (id) {
    case IDC_SETTINGS:
      if (form_) OnSettings();
      return true;
    case 163:
      links_.Open(Link::kCert);
      return true;
    case 161:
      links_.Open(Link::kBanner1, 833, 570);
      return true;
    case 164:
      links_.Open(Link::kCenterBanner1);
      return true;
    case 165:
      links_.Open(Link::kCenterBanner2);
      return true;
    case 162:
      links_.Open(Link::kSearchIdPw);
      return true;
    case IDC_SAVE_ID:
    case IDC_ORDER_CERT:
    case IDC_INQUIRY_ONLY:
      if (form_) OnToggle(id);
      return true;
    default:
      return CSkinDialog::OnCommand(id, code, control);
  }
}

bool CLoginDlg::PreTranslateMessage(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_CAPITAL && form_ && form_->focus() == IDC_PASSWORD) {
    WarnIfCapsLockOn(hwnd(), form_->edit(IDC_PASSWORD).text.size());
    return true;
  }
  return CSkinDialog::PreTranslateMessage(msg);
}

LRESULT CLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (std::optional<LRESULT> handled = gateway_.HandleMessage(message, wParam, lParam)) return *handled;
  if (message == Messages().close_vqrunfrm) {
    main_program_closed_ = true;
    return 0;
  }
  if (message == UM_INITFOCUS) {
    ++init_focus_rounds_;
    if (lParam <= 3) PostMessage(hwnd(), UM_INITFOCUS, wParam, lParam + 1);
    if (form_) form_->InitFocus();
    return 0;
  }
  if (message == UM_STATUSTEXT) {
    status_text_ = reinterpret_cast<const char*>(wParam);
    return 0;
  }
  if (message == WM_DESTROY) {
    keyboard_.Stop();
    gateway_.DebugLink().Log(cp949(u8"Starter : 통신 프로그램을 종료합니다..."));
  }
  if (std::optional<LRESULT> handled = HandleLookMessage(message, wParam, lParam)) return *handled;
  return CSkinDialog::WindowProc(message, wParam, lParam);
}

}  // namespace bootline
