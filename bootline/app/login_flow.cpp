// The login flow of the login window: what happens when the user presses the
// login button (or the window logs in by itself after a restart).  Every wait
// below lets the window's queued messages run, so the gateway's replies, the
// progress display's cancel and the main program's message arrive inside it.
//
// To "stop" is to return with the window open and idle; to "give up" is to
// run OnCancel, which stops a running flow and closes an idle window.
#include "app/login_dlg.h"

#include <algorithm>

#include "app/local_address.h"
#include "app/process_tools.h"
#include "app/res_text.h"
#include "bootline/install_place.h"
#include "bootline/tradestation_check.h"
#include "install/file_helpers.h"
#include "install/installer.h"
#include "install/list_steps.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/os/process.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

using namespace winport;

namespace {

constexpr DWORD kConfirmationWaitMs = 60000;
constexpr DWORD kMainProgramWaitMs = 20000;
// The form cuts typed text to 8 characters for the password and 30 for the certificate password,
// so with these minimums 4 to 8 and 8 to 30 typed characters pass.
constexpr std::size_t kMinPasswordLength = 4;
constexpr std::size_t kMinCertPasswordLength = 8;
// RequestFile packs this into an unsigned 16-bit word, so -1 travels as 0xFFFF and reads as -1
// again only through a signed 16-bit type.
constexpr int kNoProgress = -1;

// A program's command line, as the launcher builds it: ""%s" %s".
std::string CommandLine(const std::string& program, const char* argument) {
  return Format("\"%s\" %s", program.c_str(), argument);
}

}  // namespace

void CLoginDlg::PrepareFlow(const CommsSettings& settings) {
  version_log_.emplace(app_folder_, settings.verlog != 0);
  if (version_log_->enabled()) version_log_->Start();
  gateway_.SetVersionLog(&*version_log_);
  gateway_.SetProgressDisplay(&progress_);
  tradestation_installed_ = IsTradeStationInstalled() == 1;
}

// InstallHost.

bool CLoginDlg::DownloadsCancelled() const { return gateway_.DownloadsCancelled() || gateway_.cancelled(); }

void CLoginDlg::WriteVersionLog(std::string_view text) {
  if (version_log_) version_log_->Write(text);
}

void CLoginDlg::PumpMessages() { PumpPending(); }

void CLoginDlg::ShowWarning(const std::string& text) {
  MessageBox(hwnd(), text, GetAppTitle(), MB_OK | MB_ICONWARNING);
}

void CLoginDlg::StartProgress() {
  if (progress_.started()) return;
  progress_.Prepare(hwnd(), hwnd());
  progress_.Start();
}

void CLoginDlg::SetDownloadCounters(int done, int total) { gateway_.SetDownloadCounters(done, total); }

// Asks for one file and tells whether it came. SendMessage to the own window returns after the
// handler has finished, so the name's characters stay valid for the whole request. The first
// TakeFilesReceived drops its result so that earlier files don't count for this request.
bool CLoginDlg::RequestFile(const std::string& name, int kind, int progress, std::optional<ListEntry> listed) {
  gateway_.TakeFilesReceived();
  gateway_.ExpectFile(std::move(listed));
  const auto flags = static_cast<std::uintptr_t>(MAKELONG(static_cast<WORD>(kind), static_cast<WORD>(progress)));
  SendMessage(hwnd(), UM_FILEDOWN, reinterpret_cast<WPARAM>(name.c_str()), static_cast<LPARAM>(flags));
  gateway_.ExpectFile(std::nullopt);
  return gateway_.TakeFilesReceived() && !DownloadsCancelled();
}

bool CLoginDlg::ProgramRunning(std::string_view name) const { return FindProcessByName(name) != 0; }

void CLoginDlg::EndProgram(std::string_view name, int wait_ms) {
  EndProcessSafely(FindProcessByName(name), static_cast<DWORD>(wait_ms));
}

// The flow.

void CLoginDlg::SetInputEnabled(bool enabled) {
  // The edits are locked through the form because PaintControl copies the form's enabled state to
  // them, which would undo a direct EnableWindow. Cancel isn't in the list: it must stay usable to
  // stop the running flow.
  for (int id : {IDC_USER_ID, IDC_PASSWORD, IDC_CERT_PASSWORD}) form_->SetEnabled(id, enabled);
  for (int id : {IDOK, IDC_SETTINGS}) EnableWindow(GetDlgItem(hwnd(), id), enabled);
}

// Undoes the lock of SetInputEnabled as far as the kind of user allows. Of the three edits a
// visitor gets back the id alone; the other two stay locked until another id is committed.
void CLoginDlg::GiveInputsBack(InputsBack after) {
  LoginForm& form = *form_;
  EnableWindow(GetDlgItem(hwnd(), IDOK), TRUE);
  EnableWindow(GetDlgItem(hwnd(), IDCANCEL), TRUE);
  form.SetEnabled(IDC_USER_ID, true);
  if (form.visitor()) {
    form.SetFocus(IDC_USER_ID);
    return;
  }
  const bool customer = form.settings().user_type == 0;
  const bool cancelled = after == InputsBack::kAfterCancel;
  form.SetEnabled(IDC_PASSWORD, true);
  // A cancel gives back the order-certificate toggle too, and the
  // certificate edit only to a customer who may order; a failed connection
  // gives that edit to every customer.
  if (cancelled) EnableWindow(GetDlgItem(hwnd(), IDC_ORDER_CERT), customer);
  form.SetEnabled(IDC_CERT_PASSWORD, customer && !(cancelled && form.settings().only_inquiry));
  EnableWindow(GetDlgItem(hwnd(), IDC_SETTINGS), TRUE);
  form.SetFocus(form.user_id().empty() ? IDC_USER_ID : IDC_PASSWORD);
  // The passwords are typed again, except when a cancel only makes way for
  // the retry with the next server, which logs in with them.
  if (!cancelled || !gateway_.retry_next_server()) form.ClearPasswords();
}

void CLoginDlg::EndProgress() {
  if (progress_.started()) progress_.Exit();
}

// Returns true when the login should go on, false when the key only moved the focus. Starting in
// the id edit, a customer who may order logs in with the third Enter, a staff user with the
// second.
bool CLoginDlg::EnterKey() {
  LoginForm& form = *form_;
  const CommsSettings& s = form.settings();
  switch (form.focus()) {
    case IDC_USER_ID:
      form.SetFocus(IDC_PASSWORD);
      return false;
    case IDC_PASSWORD:
      form.KillFocus(IDC_PASSWORD);
      if (s.user_type == 0 && !s.only_inquiry) {
        form.SetFocus(IDC_CERT_PASSWORD);
        return false;
      }
      if (s.user_type == 0 || s.user_type == 1) form.SetFocus(IDOK);
      return true;
    case IDC_CERT_PASSWORD:
      form.KillFocus(IDC_CERT_PASSWORD);
      form.SetFocus(IDOK);
      return true;
    case IDC_SETTINGS:
      return false;
    case IDCANCEL:
      // Posted, not called, so that OnOK has returned before the cancel runs.
      PostMessage(hwnd(), WM_COMMAND, IDCANCEL);
      return false;
    default:
      return true;
  }
}

// Returns true if the login may start. Leaving the focused edit must come before ClearDirty,
// because pending text is taken over only while its dirty flag is set; the save then gets the
// committed id. Saving precedes the checks, so the settings are kept even when the input is
// refused.
bool CLoginDlg::CheckInput() {
  LoginForm& form = *form_;
  form.KillFocus(form.focus());
  form.ClearDirty();
  SaveLoginSettings(app_folder_, form.ToSave());
  const std::string ini = CommsIniPath(app_folder_);
  if (form.user_id().empty()) {
    ShowWarning(LoadResText(IDS_ENTER_USER_ID));
    form.SetFocus(IDC_USER_ID);
    return false;
  }
  // Set to "1" up front, also for visitors and staff, who return early; a customer who agrees to
  // go on without a certificate changes it to "0" below.
  WritePrivateProfileString("CONNECT", "USECERT", "1", ini.c_str());
  if (form.visitor()) return true;
  if (form.password().empty()) {
    ShowWarning(LoadResText(IDS_ENTER_PASSWORD));
    return false;
  }
  if (form.password().size() < kMinPasswordLength) {
    ShowWarning(cp949(u8"고객비밀번호는 최소 4자 이상을 입력해 주십시오."));
    return false;
  }
  if (form.settings().user_type != 0) return true;
  if (form.cert_password().empty()) {
    const std::string question = cp949(
        u8"공인인증서를 사용하지 않고\n\n접속하시겠습니까?\n\n\n공인인증서를 사용하지 않으면\n\n"
        u8"주문 및 계좌관련 서비스를\n\n이용하실 수 없습니다.");
    if (MessageBox(hwnd(), question, GetAppTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      form.SetFocus(IDC_CERT_PASSWORD);
      return false;
    }
    WritePrivateProfileString("CONNECT", "USECERT", "0", ini.c_str());
    return true;
  }
  if (form.cert_password().size() < kMinCertPasswordLength) {
    ShowWarning(cp949(u8"인증비밀번호는 최소 8자리 이상을 입력해 주십시오."));
    return false;
  }
  return true;
}

// Returns true when the flow may continue. Before each false it has given the inputs back or run
// OnCancel, so the caller just returns.
bool CLoginDlg::Connect() {
  gateway_.HostDisconnect();
  // LoadConnectSettings stands first because && stops at the first false part: behind the other
  // tests it could be skipped, and they would look at settings from before the load.
  if (gateway_.LoadConnectSettings() == 0 && gateway_.settings().server_type == 3 && gateway_.settings().imitation) {
    MessageBox(hwnd(), cp949(u8"모의투자 서버IP 가져오기 실패(ip.dat)"), GetAppTitle(), MB_OK);
    OnCancel();
    return false;
  }
  if (!gateway_.ready_to_send()) gateway_.ConnectHost();
  if (gateway_.ready_to_send()) {
    const LocalAddress local = GetLocalAddress(gateway_.server_address(), gateway_.server_port());
    local_ip_ = local.ip;
    local_mac_ = local.mac;
    WritePrivateProfileString("CONNECT", "PCIP", local_ip_.c_str(), CommsIniPath(app_folder_).c_str());
    WriteVersionLog(Format(u8"[%s][%d] 서버 접속", gateway_.server_address().c_str(), gateway_.server_port()));
  }
  if (!gateway_.ready_to_send()) {
    ShowWarning(LoadResText(IDS_CONNECT_FAILED));
    GiveInputsBack(InputsBack::kAfterFailedConnection);
    status_text_ = LoadResText(IDS_ENTER_ID_AND_PASSWORD);
    busy_ = false;
    return false;
  }
  gateway_.ClearCancel();
  if (gateway_.WaitForKeyExchange(kConfirmationWaitMs)) return true;
  if (!gateway_.cancelled()) {
    ShowWarning(LoadResText(IDS_EXCHANGE_FAILED));
    gateway_.Cancel();
  }
  // busy_ is already false if OnCancel ran during the wait, and then no other server is offered.
  if (gateway_.server_count() > 1 && busy_) {
    const std::string question = Format(u8"%s 접속에 실패 하였습니다.\n\n다른 ISP로 접속 하시겠습니까?",
                                        gateway_.server_name().c_str());
    if (MessageBox(hwnd(), question, GetAppTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // The flag is set first because OnCancel leads to GiveInputsBack, which would otherwise
      // empty the passwords the retry needs. The new attempt is posted so that this one leaves
      // OnOK before it starts.
      gateway_.SetRetryNextServer(true);
      OnCancel();
      PostMessage(hwnd(), WM_COMMAND, IDOK);
      return false;
    }
    return true;
  }
  OnCancel();
  return false;
}

bool CLoginDlg::RefusedUpdate() {
  // The steps showed why; an idle window's cancel ends the launcher.
  busy_ = false;
  OnCancel();
  return false;
}

// Fetches and installs the launcher's own files; false means the flow has ended. A full download
// takes both lists, otherwise each switch takes its own. With no switch set nothing is fetched and
// the files count as matching.
bool CLoginDlg::UpdateLauncher(ListSteps& steps) {
  const ConnectSettings& s = gateway_.settings();
  bool checked = false;
  if (s.download) {
    WriteVersionLog("********************** Start **********************");
    steps.queue().RemoveAllFiles();
    status_text_ = cp949(u8"초기파일 다운로드 중입니다.");
    steps.StepMasterList();
    steps.StepInitList();
    if (!steps.CheckInUse1()) return RefusedUpdate();
    checked = true;
  } else {
    if (s.dat_download) steps.StepMasterList();
    if (s.module_download) steps.StepInitList();
    if ((s.dat_download || s.module_download) && !steps.CheckInUse1()) return RefusedUpdate();
    checked = s.dat_download || s.module_download;
  }
  // As every batch: the master and launcher lists are replaced only when
  // what they named arrived as they name it.
  launcher_files_match_ = !checked || steps.VerifyDownloads();
  if (DownloadsCancelled()) {
    status_text_ = cp949(u8"연결이 취소되었습니다.");
    OnCancel();
    return false;
  }

  MoveCheckFolder(folders_);
  WriteVersionLog(cp949(u8"Master파일 및 initrsc.lst파일 zip 풀기"));
  // A failure here doesn't end the login: the user is told, mst.lst stays as it was and the flow
  // goes on.
  if (gateway_.zip_error() || !launcher_files_match_) {
    MessageBox(hwnd(), cp949(u8"종목 파일 버젼 처리에 실패 하였습니다.\n\n") + CloseAndReconnectNotice(), GetAppTitle(),
               MB_OK);
    WriteVersionLog(cp949(u8"Master파일 및 initrsc.lst파일 zip 풀기error 0"));
  } else {
    steps.ReplaceListFile("_mst.lst", "mst.lst", false);
  }
  if (InstallOwnFiles(*this) == 0) {
    MessageBox(hwnd(), cp949(u8"파일Rename에 실패 하였습니다.(initrsc.lst목록)\n\n") + CloseAndReconnectNotice(),
               GetAppTitle(), MB_OK);
    WriteVersionLog(cp949(u8"initrsc.lst목록 파일Rename실패"));
    busy_ = false;
    // Left in place, the new list would be taken over as initrsc.lst by the next login, although
    // the files it names could not be renamed into place.
    DeleteFileRetry(app_folder_ + "\\$initrsc.lst");
    OnCancel();
    return false;
  }
  return true;
}

// The user type, the toggles and the window handle are filled in for the main program alone;
// otherwise those fields keep what they held. The share is a member so that it outlives this call
// and the program started afterwards can still read it.
void CLoginDlg::WriteLoginRecord(bool for_main_program) {
  const LoginForm& form = *form_;
  if (for_main_program) {
    const CommsSettings& s = form.settings();
    record_.cUseOrderCert = s.use_order_cert != 0 ? '1' : '0';
    record_.cUserType = static_cast<std::uint8_t>(s.user_type);
    record_.cSyncServerTime = s.sync_server_time != 0 ? 1 : 0;
    record_.hLoginWnd = hwnd();
  }
  record_.szUserId = form.user_id();
  record_.szPassword = form.password();
  record_.szCertPassword = form.cert_password();
  record_.nScrambled = 0;
  if (!record_share_) record_share_.emplace();
  record_share_->Write(record_);
}

// Tells whether the updater has work. A new "x.exe" waits in the launcher's folder as "_x.exe",
// while the queue is searched for "x.exe" in lower case. It has to run before UpdateUserFiles,
// which can empty that queue.
bool CLoginDlg::SelfUpdateArrived(ListSteps& steps) {
  const auto copy_path = [this](const char* name) { return app_folder_ + "\\_" + name; };
  const auto present = [&](const char* name) { return IsFile(copy_path(name)); };
  if (std::none_of(std::begin(kUpdaterFiles), std::end(kUpdaterFiles), present)) return false;
  // The updater starts what it puts in place: only copies that arrived in
  // this run and match their list lines are handed over (a copy that did not
  // match is gone since the check of the launcher's files).
  bool any = false;
  for (const char* name : kUpdaterFiles) {
    if (!present(name)) continue;
    const std::string listed = ToLowerAscii(name);
    const auto& queued = steps.queue().files();
    if (std::any_of(queued.begin(), queued.end(), [&](const CLocalFileInfo& f) { return f.path == listed; })) {
      any = true;
    } else {
      WriteVersionLog(Format("File check failed [_%s] not listed", name));
      DeleteIfFile(copy_path(name));
    }
  }
  return any;
}

void CLoginDlg::HandOverToUpdater() {
  // The keyboard module is stopped only when a new copy waits, since Windows refuses to overwrite
  // a DLL that is loaded.
  if (keyboard_.loaded() && IsFile(app_folder_ + "\\_kdfapi2.dll")) keyboard_.Stop();
  EndProgress();
  // Written before OnCancel, which gives the inputs back and can empty the passwords; the record
  // would then carry blank ones.
  WriteLoginRecord(false);
  // With busy_ still set, this call ends the flow but leaves the window open, to be hidden next.
  // If the updater can't be started, the second OnCancel finds the window idle and closes it.
  OnCancel();
  ShowWindow(hwnd(), SW_HIDE);
  const std::string updater = CommandLine(app_folder_ + "\\Patchwell.exe", "/R");
  if (WinExec(updater.c_str(), SW_SHOW) <= 31) {
    ShowWarning(cp949(u8"[Patchwell.exe] 실행에 실패해서 종료합니다."));
    OnCancel();
  }
}

// Fetches the remaining files after the logon and then ends the connection. A zip error or a
// mismatch still returns true: the lists stay as they were and the main program is started all the
// same.
bool CLoginDlg::UpdateUserFiles(ListSteps& steps) {
  const ConnectSettings& s = gateway_.settings();
  bool checked = false;
  bool in_use_ok = true;
  if (s.download) {
    // The result isn't used: a menu file that doesn't come won't stop the update, and a cancel is
    // caught after the downloads.
    RequestFile(gateway_.menu_file(), 0, kNoProgress, std::nullopt);
    steps.queue().RemoveAllFiles();
    status_text_ = cp949(u8"다운로드 파일을 분석중입니다.");
    if (gateway_.per_user_lists()) steps.StepUserList(form_->user_id());
    steps.StepAllList();
    steps.StepImgList();
    steps.StepCommList();
    checked = true;
    in_use_ok = steps.CheckInUse2();
  } else {
    if (s.module_download) steps.StepCommList();
    if (s.screen_download) steps.StepAllList();
    if (s.module_download || s.screen_download) {
      checked = true;
      in_use_ok = steps.CheckInUse2();
    }
  }
  if (!in_use_ok) return RefusedUpdate();
  // Only files that match their list lines are registered or kept; a
  // mismatch leaves the lists as they were, so the next run fetches again.
  bool files_match = true;
  if (checked) {
    files_match = steps.VerifyDownloads();
    RegisterControls(*this, steps.registrations(), tradestation_installed_);
    DeleteUserScreens(*this, steps.user_screens());
    WriteVersionLog("RegistFile");
  }

  WriteVersionLog("m_ProgressMng.Exit BEFORE");
  EndProgress();
  WriteVersionLog("m_ProgressMng.Exit AFTER");
  if (DownloadsCancelled()) {
    OnCancel();
    return false;
  }
  WriteVersionLog("HostDisconnect() BEFORE");
  gateway_.HostDisconnect();
  WriteVersionLog("HostDisconnect(); AFTER");

  if (gateway_.zip_error()) {
    MessageBox(hwnd(),
               cp949(u8"버젼 처리에 실패 하였습니다.\n\nQuillon이 실행중인 상태에서 \n\n버전처리를 받을 수 없습니다.\n\n"
                     u8"버전처리를 받으시려면 현재 실행 중인\nQuillon을 모두 종료하신 후 \n재접속하여 주시기 바랍니다."),
               GetAppTitle(), MB_OK);
  } else if (files_match) {
    steps.ReplaceListFile("$allrsc.lst", "allrsc.lst", false);
    steps.ReplaceListFile("$commrsc.lst", "commrsc.lst", true);
    steps.ReplaceListFile("$imgrsc.lst", "imgrsc.lst", false);
    steps.ReplaceUserList();
  }
  return true;
}

// The login record is written before the start so that the new process finds it complete.
void CLoginDlg::StartMainProgram() {
  status_text_ = LoadResText(IDS_STARTING_MAIN);
  WriteLoginRecord(true);
  WriteVersionLog("VQRun Before");
  const std::string main_program = CommandLine(folders_.common + "\\VQRun.exe", "/R");
  ShowWindow(hwnd(), SW_HIDE);
  // A file named like the program-files folder would be started instead.
  DeleteIfFile(program_root_);
  main_program_started_ = WinExec(main_program.c_str(), SW_SHOW) > 31;
  // Assigning the flag wakes nobody by itself; this call lets a thread blocked in a wait on it see
  // that the start worked.
  main_program_started_.notify_all();
  if (!main_program_started_) {
    const std::string failed = LoadResText(IDS_MAIN_START_FAILED);
    ShowWarning(failed);
    WriteVersionLog(failed);
  }
  WriteVersionLog("VQRun After");
}

// Runs one login from the input check to the closed window. A step that returns false has already
// given the inputs back or closed the window, so the early returns do nothing more. One ListSteps
// object serves both update steps.
void CLoginDlg::OnOK() {
  if (!form_) return;
  gateway_.ClearCancel();
  // The form fills in a visitor's password and a retry reuses the last credentials, so neither
  // walks through the edits.
  if (!form_->visitor() && !gateway_.retry_next_server() && !EnterKey()) return;
  if (!CheckInput()) return;

  gateway_.debug_link().Link(hwnd());
  busy_ = true;
  SetInputEnabled(false);
  status_text_ = LoadResText(IDS_CONNECTING);
  if (!Connect()) return;

  if (download_all_) {
    for (const std::string& name : FilesStartingWith(app_folder_, "")) {
      // The length test keeps size() - 4 from wrapping round for short names. "mst.lst" has 7
      // characters, so the part from position 3 on is compared.
      if (name.size() > 4 && EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".lst")) {
        DeleteFileRetry(app_folder_ + "\\" + name);
      }
    }
    DeleteFileRetry(folders_.common + "\\commrsc.lst");
  }
  ListSteps steps(*this);
  steps.set_restart_count(record_.nRestartCount);
  steps.set_download_all(download_all_ != 0);
  // A run handed over to the updater returns before the same replacement further down, so its list
  // is still waiting and is taken over here.
  steps.ReplaceListFile("$initrsc.lst", "initrsc.lst", false);
  gateway_.ReadDownloadSwitches();

  if (!UpdateLauncher(steps)) return;
  if (gateway_.settings().module_download && SelfUpdateArrived(steps)) {
    HandOverToUpdater();
    return;
  }
  if (gateway_.zip_error() || !launcher_files_match_) {
    WriteVersionLog(cp949(u8"Master파일 및 initrsc.lst파일 zip 풀기error 1"));
  } else {
    steps.ReplaceListFile("$initrsc.lst", "initrsc.lst", false);
  }

  const LogonFields logon{form_->user_id(),    form_->password(), form_->settings().user_type,
                          form_->settings().imitation != 0, local_ip_, local_mac_};
  if (gateway_.Logon(logon) != 1) {
    WriteVersionLog(cp949(u8"연결에 실패했습니다. 잠시 후 다시 연결해 주십시오."));
    OnCancel();
    return;
  }
  if (!UpdateUserFiles(steps)) return;

  StartMainProgram();
  // Waits with the message queue running, because the main program's message arrives through it.
  // After 20 seconds without that message the window closes anyway.
  PumpUntil([this] { return main_program_closed_.load(); }, kMainProgramWaitMs);
  WriteVersionLog("********************** END **********************");
  busy_ = false;
  EndDialog(IDOK);
}

// Doesn't unwind a running flow: it marks the gateway cancelled, and the steps still on the stack
// notice that for themselves. It clears busy_ at the end, so a second call closes the window; a
// caller that wants it closed at once clears busy_ first.
void CLoginDlg::OnCancel() {
  gateway_.SignalDownloadComplete();
  if (!busy_) {
    status_text_ = cp949(u8"종료합니다.");
    gateway_.Cancel();
    EndDialog(IDCANCEL);
    return;
  }
  GiveInputsBack(InputsBack::kAfterCancel);
  // After a completed exchange the status text set by the caller stays.
  if (!gateway_.exchange_complete()) status_text_ = LoadResText(IDS_EXCHANGE_FAILED);
  gateway_.HostDisconnect();
  gateway_.Cancel();
  busy_ = false;
}

}  // namespace bootline
