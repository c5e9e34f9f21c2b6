// The login window's side of the gateway: connection settings, server
// choice, connecting and socket events, the key exchange, the logon TR and
// the file requests, with the waits of the login flow.
//
// GatewayClient is the GatewayOwner of the window's CTcp and holds the
// window's gateway members (request tables, router, cipher, flags).  The
// window hands every message to HandleMessage first.  Everything runs on the
// window's thread except the GatewayOwner calls, which come from the socket's
// worker: the flags they touch are atomic, each such call that ends a wait
// wakes the window thread's loop (a winport::Waker taken by SetWindow) so
// the waiting PumpUntil looks again, and the boxes the worker asks for wait
// in a queue that the window's thread shows (UM_WORKERBOXES).
// The waits (20 s logon, 50 s download, 60 s key confirmation) run on
// winport's clock and keep the thread's messages running.
#ifndef BOOTLINE_GATEWAY_GATEWAY_CLIENT_H_
#define BOOTLINE_GATEWAY_GATEWAY_CLIENT_H_

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/progress_mng.h"
#include "app/server_list.h"
#include "gateway/gateway_owner.h"
#include "gateway/gateway_socket.h"
#include "gateway/logon.h"
#include "gateway/session_cipher.h"
#include "gateway/tr_router.h"
#include "install/version_log.h"
#include "winport/ui/message_loop.h"

namespace bootline {

inline constexpr winport::UINT UM_FILEDOWN = 0x7F0;
// Posted to the login window when the socket's worker left boxes to show.
inline constexpr winport::UINT UM_WORKERBOXES = 0x7F2;
// Sent to the login window by the socket's worker: start the progress
// display on the window's thread.
inline constexpr winport::UINT UM_STARTPROGRESS = 0x7F3;
// Sent to the login window: its status line shows the text wParam points to
// (valid during the call).
inline constexpr winport::UINT UM_STATUSTEXT = 30004;
inline constexpr int kDefaultServerPort = 15311;
inline constexpr char kDefaultServerAddress[] = "127.0.0.1";
inline constexpr char kDefaultServerName[] = "Quillon";

// The Comms.ini keys read before each connection.
struct ConnectSettings {
  int server_type = 3;     // SERVERTYPE (3 without ip_Staff.dat)
  bool imitation = false;  // IMITATION
  int retry_limit = 3;     // RETRYCOUNT, 0 taken as 1
  bool download = true, screen_download = true, module_download = true, dat_download = true;
  bool data_no_send = true;  // DATANOSEND
  bool readsize_dsp = false; // READSIZE_DSP
  bool encryption = false;   // ENCRYPTION
};

class GatewayClient : public GatewayOwner {
 public:
  GatewayClient(InstallFolders folders, ServerList::RandomSource random = {});
  ~GatewayClient() override;

  // The login window, before any message arrives; called on its thread.
  void SetWindow(winport::HWND window);
  // The window's messages that belong to the gateway; nothing for others.
  std::optional<winport::LRESULT> HandleMessage(winport::UINT message, winport::WPARAM wParam,
                                                winport::LPARAM lParam);

  // LoadConnectSettings: 0 when mock investment is chosen without a mock
  // server in ip.dat, else 1.
  int LoadConnectSettings();
  int ConnectHost();
  void HostDisconnect();
  // Waits until the socket can send (event 2), at most `ms`.
  bool WaitForConnection(winport::DWORD ms);
  // Waits for the gateway's key confirmation (60 s in the login flow).
  bool WaitForKeyExchange(winport::DWORD ms = 60000);
  // 1 when the logon was accepted, 0 otherwise.
  int Logon(const LogonFields& fields);
  // The list line the next requested file must match before it is put in
  // place (nothing: no line describes it).  Set by the window's thread
  // before each request; the worker reads it when the file is complete.
  void ExpectFile(std::optional<ListEntry> listed);
  // UM_FILEDOWN's work: sends the download request and waits.
  bool RequestFile(const Bytes& data, int progress_flag, const std::string& request_text);
  // SendKeyExchange step 0 (HELL0); 1 when the packet went to the socket.
  int SendKeyExchange();

  // The login window's progress display and version log, which the
  // socket's worker reaches through this object; both outlive it.
  void SetProgressDisplay(CProgressMng* progress) { progress_ = progress; }
  void SetVersionLog(VersionLog* log) { version_log_ = log; }
  // A new login flow: no cancel of the window or of the downloads.
  void ClearCancel();
  // The window's cancel: every wait of the flow ends.
  void Cancel();
  // The four download switches of [VERSION] again, each defaulting to its
  // current value.
  void ReadDownloadSwitches();
  CommsDebugLink& debug_link() { return debug_; }
  // Servers in ip.dat (1 until it was read).
  int server_count() const { return servers_.count(); }
  bool ready_to_send() const { return router_.ready_to_send(); }
  bool exchange_complete() const { return cipher_.exchange_complete(); }
  bool zip_error() const { return zip_error_; }
  void ClearZipError() { zip_error_ = false; }
  // The socket's counts of files done and files to download, which its
  // progress display shows.
  void SetDownloadCounters(int done, int total);
  // Whether a file arrived since the last call.
  bool TakeFilesReceived() { return files_received_.exchange(false); }

  const std::string& server_address() const { return server_.ip; }
  const std::string& server_name() const { return server_.name; }
  int server_port() const { return port_; }
  const ConnectSettings& settings() const { return settings_; }
  const std::string& menu_file() const { return menu_file_; }
  bool per_user_lists() const { return per_user_lists_; }
  bool retry_next_server() const { return retry_; }
  void SetRetryNextServer(bool retry) { retry_ = retry; }
  bool cancelled() const { return cancel_; }
  TrRouter& router() { return router_; }
  SessionCipher& cipher() { return cipher_; }

  // GatewayOwner.
  winport::HWND LoginWindow() const override { return window_; }
  CRequestDataObList& RequestTable() override { return requests_; }
  const CommsDebugLink& DebugLink() const override { return debug_; }
  void ClearHello0Sent() override { cipher_.ResetConnection(); }
  void PostMessageBox(std::string text) override;
  bool EncryptionOn() const override { return cipher_.encryption_on(); }
  bool OnKeyReply(const TrHeader& header, ByteView data) override;
  std::optional<Bytes> DecipherTrData(ByteView data) override { return cipher_.Decipher(data); }
  bool ProgressEnabled() const override { return progress_enabled_; }
  bool ProgressRunning() const override { return progress_ != nullptr && progress_->started(); }
  void StartProgress() override;
  void SetOverallPos(int percent) override;
  void SetProgressText(int index, const std::string& text) override;
  void SetFilePos(int percent) override;
  InstallFolders Folders() const override { return folders_; }
  bool DownloadsCancelled() const override { return downloads_cancelled_; }
  int CountExtraction() override { return ++extractions_; }
  void SetZipError() override { zip_error_ = true; }
  void WriteVersionLog(std::string_view text) override;
  std::optional<ListEntry> ListedFile(std::string_view zip_name) const override;
  void SetFilesReceived() override { files_received_ = true; }
  void SignalDownloadComplete() override;

 private:
  void OnSocketEvent(winport::WORD event, winport::WORD error);
  void OnGetData(winport::WPARAM wParam, const TrReplyInfo& info);
  void OnTrMsg(const TrMsgInfo& info);
  void OnFileDown(const char* name, winport::LPARAM lParam);
  void ExpireAllRequests();
  // The login window's status line shows `text`.
  void ShowStatus(const std::string& text);
  void ShowWorkerBoxes();

  InstallFolders folders_;
  winport::HWND window_ = 0;
  winport::Waker waker_;  // of the window's thread
  CRequestDataObList requests_;
  CommsDebugLink debug_;
  SessionCipher cipher_;
  TrRouter router_{requests_, debug_, cipher_};
  std::unique_ptr<CTcp> tcp_;
  ServerList servers_;
  ServerEntry server_{kDefaultServerAddress, kDefaultServerName};
  int port_ = kDefaultServerPort;
  ConnectSettings settings_;

  bool connecting_ = false;  // connected, not yet ready to send
  int logon_state_ = 0;  // 1 waiting for the reply, 2 reply taken
  bool accepted_ = false;
  bool refused_ = false;
  std::string menu_file_;
  bool per_user_lists_ = false;
  bool retry_ = false;
  bool timeout_armed_ = true;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> downloads_cancelled_{false};
  std::atomic<bool> download_signalled_{false};
  std::atomic<bool> progress_enabled_{false};
  std::atomic<bool> files_received_{false};
  std::atomic<bool> zip_error_{false};
  std::atomic<int> extractions_{0};
  CProgressMng* progress_ = nullptr;
  VersionLog* version_log_ = nullptr;
  mutable std::mutex expected_mutex_;
  std::optional<ListEntry> expected_;
  std::mutex boxes_mutex_;
  std::deque<std::string> worker_boxes_;
};

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_GATEWAY_CLIENT_H_
