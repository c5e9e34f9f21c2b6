/*
 * Carries a login window through its talk with the gateway: settings, socket, key exchange, logon
 * and file requests. Requests leave through the router, whose sender passes the bytes to the
 * current socket, while key packets go to the socket directly. Events and replies arrive as window
 * messages, which HandleMessage passes to handlers that set flags. The waiting methods pump
 * messages until those flags change, so the handlers run inside the waits. Calls from the socket's
 * worker set atomic flags or queue text and then wake or message the window's thread. SetWindow
 * must come first, because the waits and boxes depend on it.
 */
#include "gateway/gateway_client.h"

#include "app/registered_messages.h"
#include "install/file_request.h"
#include "install/resource_list.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace bootline {

using namespace winport;

namespace {

constexpr DWORD kLogonWaitMs = 20000;
constexpr DWORD kDownloadWaitMs = 50000;

int IniInt(const char* section, const char* key, int def, const std::string& file) {
  return static_cast<int>(GetPrivateProfileInt(section, key, def, file.c_str()));
}

// The file CRC of a local list, as the lists name files; nothing when it
// cannot be read.
std::optional<std::uint32_t> LocalListCrc(const std::string& windows_path) {
  const FileResult<std::string> content = ReadWholeFile(windows_path);
  if (!content.ok()) return std::nullopt;
  return PaddedCrc32(*content);
}

}  // namespace

GatewayClient::GatewayClient(InstallFolders folders, ServerList::RandomSource random)
    : folders_(std::move(folders)), servers_(folders_.application + "\\system\\ip.dat", std::move(random)) {
  // Looks up tcp_ at each send, so the router keeps working when ConnectHost replaces the socket;
  // without a socket the send gives -1.
  router_.SetSender([this](ByteView bytes) { return tcp_ ? tcp_->Send(bytes) : -1; });
}

// Destroys the socket here, while the whole object still exists. Left to member destruction, the
// box queue and its mutex, declared after tcp_, would be gone before the socket that can still
// call PostMessageBox.
GatewayClient::~GatewayClient() { HostDisconnect(); }

void GatewayClient::SetWindow(HWND window) {
  window_ = window;
  // Must be taken on the thread that later runs PumpUntil, since this is the loop the worker's
  // calls wake.
  waker_ = CurrentThreadWaker();
  router_.SetLoginWindow(window);
}

std::optional<LRESULT> GatewayClient::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const RegisteredMessages& registered = Messages();
  switch (message) {
    case UM_SOCKETEVENT:
      // The low word is the event and the high word its error. An event still queued after
      // HostDisconnect finds no socket and is dropped.
      if (tcp_) OnSocketEvent(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case UM_TRSEND:
      return router_.OnTrSend(wParam, *reinterpret_cast<const TrSendRecord*>(lParam));
    case WM_COPYDATA:
      return router_.OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case UM_TRDATA:
      OnGetData(wParam, *reinterpret_cast<const TrReplyInfo*>(lParam));
      return 0;
    case UM_TRMSG:
      OnTrMsg(*reinterpret_cast<const TrMsgInfo*>(lParam));
      return 0;
    case UM_TRSENDING:
    case UM_TRDONE:
      return 0;
    case UM_FILEDOWN:
      OnFileDown(reinterpret_cast<const char*>(wParam), lParam);
      return 0;
    case UM_WORKERBOXES:
      ShowWorkerBoxes();
      return 0;
    case UM_STARTPROGRESS:
      // The check makes a repeated request harmless: a display already started is not prepared
      // again.
      if (progress_ != nullptr && !progress_->started()) {
        progress_->Prepare(window_, window_);
        progress_->Start();
      }
      return 0;
    default:
      break;
  }
  // These message numbers are read from an object at run time, so they cannot be case labels.
  if (message == registered.handle_control) return debug_.OnHandleControl(wParam, lParam);
  if (message == registered.commslog_hwnd_startmain) return debug_.OnCommsLogHwnd(window_, wParam, lParam);
  if (message == registered.commslog_closed_startmain) return debug_.OnCommsLogClosed();
  if (message == registered.filedown_cancel) {
    router_.pending().RemoveAllTr();
    // Stays set until ClearCancel, so RequestFile refuses further downloads, whereas Logon clears
    // cancel_ by itself.
    downloads_cancelled_ = true;
    cancel_ = true;
    SignalDownloadComplete();
    return 0;
  }
  if (message == registered.filedown_success) {
    SignalDownloadComplete();
    return 0;
  }
  return std::nullopt;
}

int GatewayClient::LoadConnectSettings() {
  const std::string ini = folders_.CommsIni();
  // A first run writes the address and port in use as a starting file and leaves the other
  // settings, the cipher and the router as they are.
  if (!IsFile(ini)) {
    WritePrivateProfileString("CONNECT_LAN", "SERVER_IP", server_.ip.c_str(), ini.c_str());
    WritePrivateProfileString("PORTINFO", "PORT", std::to_string(port_).c_str(), ini.c_str());
    return 1;
  }
  settings_.server_type = IsFile(folders_.application + "\\system\\ip_Staff.dat")
                              ? IniInt("STARTER", "SERVERTYPE", 1, ini)
                              : 3;
  settings_.imitation = IniInt("CONNECT", "IMITATION", 0, ini) != 0;
  if (settings_.server_type != 3) {
    const std::string address = GetProfileText("CONNECT_LAN", "SERVER_IP", server_.ip, ini);
    if (!address.empty()) server_.ip = address;
  } else {
    std::optional<ServerEntry> pick;
    if (settings_.imitation) {
      pick = servers_.MockServer(server_.name);
      // Leaves before server_ is assigned, so the earlier server and port stay in force.
      if (pick->ip.empty()) return 0;
    } else if (retry_) {
      pick = servers_.NextServer(server_);
      // The wish for another server holds for one load; the next one goes back to ChooseServer
      // unless it is set again.
      retry_ = false;
    } else {
      pick = servers_.ChooseServer(server_);
    }
    // An empty choice keeps the server used so far.
    if (pick && !pick->ip.empty()) server_ = *pick;
  }
  port_ = IniInt("PORTINFO", "PORT", port_, ini);
  settings_.retry_limit = std::max(1, IniInt("COMM", "RETRYCOUNT", 3, ini));
  settings_.download = IniInt("VERSION", "DOWNLOAD", 1, ini) != 0;
  settings_.screen_download = IniInt("VERSION", "SCREEN_DOWNLOAD", 1, ini) != 0;
  settings_.module_download = IniInt("VERSION", "MODULE_DOWNLOAD", 1, ini) != 0;
  settings_.dat_download = IniInt("VERSION", "DAT_DOWNLOAD", 1, ini) != 0;
  settings_.data_no_send = IniInt("DEBUG", "DATANOSEND", 1, ini) != 0;
  // Only 1 turns this on; the other switches take any value except 0.
  settings_.readsize_dsp = IniInt("DEBUG", "READSIZE_DSP", 0, ini) == 1;
  settings_.encryption = IniInt("DEBUG", "ENCRYPTION", 0, ini) != 0;
  cipher_.SetEncryption(settings_.encryption);
  router_.SetSettings(TrRouter::Settings{settings_.data_no_send, settings_.readsize_dsp});
  return 1;
}

int GatewayClient::ConnectHost() {
  if (router_.ready_to_send()) return 1;
  HostDisconnect();
  // Key state belongs to one connection; kept over, it would make SendKeyExchange treat the new
  // connection's first hello as a second one.
  cipher_.ResetConnection();
  tcp_ = std::make_unique<CTcp>(*this);
  tcp_->SetServer(server_.ip, port_);
  if (tcp_->CreateSocket() != 1) {
    debug_.Log(cp949(u8"Comms::CreateTCPSocket함수 Error..."));
    return 0;
  }
  if (settings_.imitation && settings_.server_type == 3) ShowStatus(cp949(u8"모의투자 서버에 접속중입니다."));
  if (tcp_->ConnectServer() != 1) return 0;
  // WaitForConnection needs the ready flag set and this one cleared, so it goes on waiting until
  // kSocketSendReady arrives. A failed connect clears both flags, and the wait then runs to its
  // limit.
  connecting_ = true;
  router_.SetReadyToSend(true);
  return 1;
}

void GatewayClient::HostDisconnect() {
  if (tcp_) tcp_->CloseSocket();
  tcp_.reset();
  router_.SetReadyToSend(false);
}

bool GatewayClient::WaitForConnection(DWORD ms) {
  return PumpUntil([this] { return tcp_ && router_.ready_to_send() && !connecting_; }, ms);
}

bool GatewayClient::WaitForKeyExchange(DWORD ms) {
  // PumpUntil also succeeds when a cancel ends the wait, so cancel_ is tested again to report that
  // as failure.
  return PumpUntil([this] { return cipher_.exchange_complete() || cancel_; }, ms) && !cancel_;
}

void GatewayClient::OnSocketEvent(WORD event, WORD error) {
  switch (event) {
    case kSocketSendReady:
      if (error == 0) router_.SetReadyToSend(true);
      connecting_ = false;
      debug_.Log("Socket Send Ready Ok...");
      break;
    case kSocketConnected:
      router_.SetReadyToSend(false);
      connecting_ = true;
      // Goes straight to the socket, because the router has just been marked not ready.
      if (cipher_.encryption_on()) SendKeyExchange();
      break;
    case kSocketClosed:
      router_.SetReadyToSend(false);
      cipher_.ResetConnection();
      tcp_->CloseSocket();
      break;
    case kSocketConnectFailed:
      router_.SetReadyToSend(false);
      connecting_ = false;
      break;
    default:
      break;
  }
}

int GatewayClient::SendKeyExchange() {
  // Allows one hello per connection; ResetConnection makes the next one possible.
  if (!cipher_.MarkHello0Sent()) {
    MessageBox(window_, "SecureInit(0) 2nd Error", GetAppTitle(), MB_OK);
    return 0;
  }
  const Bytes packet = Hello0Packet();
  debug_.SendData(kDebugOutgoingPacket, packet);
  // A partly sent packet counts as a failure.
  return tcp_ && tcp_->Send(packet) == static_cast<int>(packet.size()) ? 1 : 0;
}

// Called from the socket's worker, so a box is queued for the window's thread instead of shown
// here. cancel_ is set before the wake, because the woken WaitForKeyExchange tests it at once and
// would otherwise go back to waiting.
bool GatewayClient::OnKeyReply(const TrHeader& header, ByteView data) {
  const SessionCipher::Step step = cipher_.OnKeyReply(header, data);
  if (!step.log_line.empty()) debug_.Log(step.log_line);
  if (!step.message_box.empty()) PostMessageBox(step.message_box);
  if (step.send && tcp_) {
    debug_.SendData(kDebugOutgoingPacket, *step.send);
    tcp_->Send(*step.send);
  }
  if (step.failed) cancel_ = true;
  waker_.Wake();
  return !step.failed;
}

int GatewayClient::Logon(const LogonFields& fields) {
  ShowStatus(cp949(u8"서버에 연결 중입니다."));
  accepted_ = false;
  refused_ = false;
  // Set before the request goes out, since OnGetData ignores a logon reply in any other state.
  logon_state_ = 1;
  if (fields.user_id.empty()) {
    MessageBox(window_, cp949(u8"고객아이디가 없습니다. 재접속하여 주십시오."), GetAppTitle(), MB_OK);
  }
  router_.PackTrRequests(window_, {LogonRequest(window_, fields)}, false, false);
  cancel_ = false;
  PumpUntil([this] { return accepted_ || refused_ || cancel_; }, kLogonWaitMs);
  // Both flags count, because OnTrMsg sets accepted_ and refused_ together on an error. After a
  // timeout neither is set and the result is 0.
  return accepted_ && !refused_ && !cancel_ ? 1 : 0;
}

void GatewayClient::OnGetData(WPARAM wParam, const TrReplyInfo& info) {
  if (wParam != 1 || info.minor_id != kLogonMinorId || logon_state_ != 1) return;
  // Only the first logon reply is taken; a repeated one fails the state test above.
  logon_state_ = 2;
  if (info.records.empty() || info.records[0].empty()) return;
  const std::string& record = info.records[0][0];
  const std::optional<LogonReply> reply =
      DecodeLogonReply(ByteView(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
  if (!reply) {
    debug_.Log(Format("<<<====VQComms logon reply too short [%zu]>>>", record.size()));
    refused_ = true;
    return;
  }
  if (reply->accepted()) {
    menu_file_ = "menu/" + reply->menu_file;
    per_user_lists_ = reply->per_user_lists;
    // A reply that names no new server writes an empty value, so an address from an earlier logon
    // does not stay in the file.
    WritePrivateProfileString("CONNECT_LAN", "SERVER_IP_NEW", reply->new_server.value_or("").c_str(),
                              folders_.CommsIni().c_str());
    accepted_ = true;
    return;
  }
  ShowStatus(reply->refusal_text);
  refused_ = true;
  // Result 4 shows a fixed notice in the box, while the status line keeps the gateway's own text.
  MessageBox(window_, reply->result == 4 ? FixedRefusalNotice() : reply->refusal_text, GetAppTitle(),
             MB_OK | MB_ICONWARNING);
}

void GatewayClient::OnTrMsg(const TrMsgInfo& info) {
  if (downloads_cancelled_ || cancel_) return;
  MessageBox(window_, Format("MSG TYPE(%c): %s", info.kind, info.text.c_str()), GetAppTitle(),
             MB_OK | MB_ICONWARNING);
  // An 'E' message during the logon ends the wait at once, and refused_ makes Logon return 0.
  if (logon_state_ == 1 && info.kind == 'E') {
    accepted_ = true;
    refused_ = true;
  }
}

void GatewayClient::OnFileDown(const char* name, LPARAM lParam) {
  if (!settings_.download && !settings_.screen_download && !settings_.module_download && !settings_.dat_download) {
    ShowStatus(cp949(u8"데이타 파일 다운이 완료되었습니다."));
    return;
  }
  const std::string file_name = name != nullptr ? name : "";
  WriteVersionLog(Format(u8"서버에 FileDown요구 [%s]", file_name.c_str()));
  const int kind = LOWORD(static_cast<std::uintptr_t>(lParam));
  // The signed cast turns 0xFFFF into -1, the value RequestFile compares with; unsigned it would
  // be 65535 and would switch the progress on.
  const int progress = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  std::optional<std::uint32_t> crc;
  // These two kinds send the checksum of the local list. A list that cannot be read leaves it out
  // rather than sending 0.
  if (kind == 1 || kind == 3) {
    const std::string local = EqualsNoCase(file_name, "commrsc.lst") ? folders_.common + "\\" + file_name
                                                                     : folders_.application + "\\" + file_name;
    crc = LocalListCrc(local);
  }
  const std::optional<Bytes> data = EncodeFileDownData(kind, crc, file_name);
  if (!data) {
    debug_.Log("<<<====VQComms file name too long for a request: " + file_name + ">>>");
    return;
  }
  // Handles messages already queued, so a cancel among them is seen by RequestFile's first check.
  PumpPending();
  RequestFile(*data, progress, file_name);
}

// False means only that downloads were cancelled before the call. A timeout or a cancel during the
// wait also returns true, so callers must look at the cancel flags.
bool GatewayClient::RequestFile(const Bytes& data, int progress_flag, const std::string& request_text) {
  if (progress_flag != -1) progress_enabled_ = true;
  if (downloads_cancelled_) return false;
  // Cleared before the request is sent: a signal left by an earlier cancel would end this wait at
  // once, and clearing it later could lose a quick answer.
  download_signalled_ = false;
  router_.PackTrRequests(window_, {DownloadRequest(data)}, false, true);
  // The worker's signal, or a cancel, wakes the wait; only the first
  // download of a run can time out.
  const DWORD wait = timeout_armed_ ? kDownloadWaitMs : INFINITE;
  if (!PumpUntil([this] { return download_signalled_ || downloads_cancelled_; }, wait)) {
    const std::string question =
        Format(u8"%s 서버 %s파일 다운로드에 실패 하였습니다.\n\n다른 ISP로 접속 하시겠습니까?",
               server_.name.c_str(), request_text.c_str());
    if (MessageBox(window_, question, GetAppTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
      ExpireAllRequests();
      retry_ = true;
      cancel_ = true;
      // Posted, not sent, so the login starts again only after this call has unwound; retry_ then
      // makes LoadConnectSettings take the next server.
      PostMessage(window_, WM_COMMAND, IDOK);
      return true;
    }
    downloads_cancelled_ = true;
  }
  // Cancelled (by the user, or by the answer above) unless the file came.
  if (!download_signalled_.exchange(false)) ExpireAllRequests();
  // Later downloads wait without a limit. The answer "yes" returns before this line and so keeps
  // the limit for the next server.
  timeout_armed_ = false;
  return true;
}

void GatewayClient::ExpectFile(std::optional<ListEntry> listed) {
  std::lock_guard lock(expected_mutex_);
  expected_ = std::move(listed);
}

// Gives a copy taken under the lock, so the worker can use it while the window's thread sets the
// next entry. A zip whose name differs from the expected one, letter case aside, gets nothing.
std::optional<ListEntry> GatewayClient::ListedFile(std::string_view zip_name) const {
  std::lock_guard lock(expected_mutex_);
  if (!expected_ || !EqualsNoCase(ZipNameOf(expected_->path), zip_name)) return std::nullopt;
  return expected_;
}

void GatewayClient::ShowStatus(const std::string& text) {
  SendMessage(window_, UM_STATUSTEXT, reinterpret_cast<WPARAM>(text.c_str()));
}

void GatewayClient::ExpireAllRequests() {
  requests_.CheckTimeOut(true, window_);
  requests_.RemoveAllRequests();
}

void GatewayClient::PostMessageBox(std::string text) {
  {
    std::lock_guard lock(boxes_mutex_);
    worker_boxes_.push_back(std::move(text));
  }
  // Posted after the lock is released, so the worker does not wait for the user to close the box.
  PostMessage(window_, UM_WORKERBOXES);
}

void GatewayClient::ShowWorkerBoxes() {
  // One at a time: a box's own message loop may show the next ones.
  for (;;) {
    std::string text;
    {
      // The lock covers only taking the text. Held during MessageBox, it would block the worker,
      // and a nested call on this thread would lock the same mutex twice.
      std::lock_guard lock(boxes_mutex_);
      if (worker_boxes_.empty()) return;
      text = std::move(worker_boxes_.front());
      worker_boxes_.pop_front();
    }
    MessageBox(window_, text, GetAppTitle(), MB_OK);
  }
}

void GatewayClient::ClearCancel() {
  cancel_ = false;
  downloads_cancelled_ = false;
}

void GatewayClient::Cancel() {
  cancel_ = true;
  // Ends a running download wait without setting downloads_cancelled_, so a later RequestFile is
  // not refused on this account.
  SignalDownloadComplete();
}

void GatewayClient::ReadDownloadSwitches() {
  const std::string ini = folders_.CommsIni();
  auto read = [&](const char* key, bool& value) { value = IniInt("VERSION", key, value ? 1 : 0, ini) != 0; };
  read("DOWNLOAD", settings_.download);
  read("SCREEN_DOWNLOAD", settings_.screen_download);
  read("MODULE_DOWNLOAD", settings_.module_download);
  read("DAT_DOWNLOAD", settings_.dat_download);
}

void GatewayClient::SetDownloadCounters(int done, int total) {
  // The counts live in the socket object, so they are lost without one and must be set again after
  // ConnectHost makes a new one.
  if (!tcp_) return;
  tcp_->SetFilesDone(done);
  tcp_->SetFilesToDownload(total);
}

void GatewayClient::StartProgress() {
  // Sent, not posted: the worker goes on only when the window's thread has handled the start, so
  // its next progress calls come after it.
  if (progress_ != nullptr) SendMessage(window_, UM_STARTPROGRESS);
}

void GatewayClient::SetOverallPos(int percent) {
  if (progress_ != nullptr) progress_->SetOverallPos(percent);
}

void GatewayClient::SetProgressText(int index, const std::string& text) {
  if (progress_ != nullptr) progress_->SetProgressText(index, text);
}

void GatewayClient::SetFilePos(int percent) {
  if (progress_ != nullptr) progress_->SetFilePos(percent);
}

void GatewayClient::WriteVersionLog(std::string_view text) {
  if (version_log_ != nullptr) version_log_->Write(text);
}

void GatewayClient::SignalDownloadComplete() {
  // The flag comes before the wake; in the other order the loop could test it too early and go
  // back to sleep.
  download_signalled_ = true;
  waker_.Wake();
}

}  // namespace bootline
