// TLogin, the add-on's login form: it logs the user in over its own blocking
// connection to the login server, may take over a login already open under
// the same ID, fills the host's login blocks and tells the main frame the
// outcome (BUS_LOGIN_DONE, p4 1 after a login, 0 when the user leaves).
//
// The controls are plain state the host's screen shows; the handlers are the
// user's actions.  Message boxes go to winport's responder.  The form reads
// the host's "LOGIN" section and writes back only its one-shot "다중접속";
// its own settings are LoginSettings.  Host's thread only: the connection
// holds the thread while it waits, each reply bounded by the time-out.
#ifndef SIGNGATE_LOGIN_FORM_H_
#define SIGNGATE_LOGIN_FORM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addon/login_blocks.h"
#include "addon/plover_base.h"
#include "login_link.h"
#include "login_packets.h"
#include "login_settings.h"

namespace signgate {

struct Edit {
  std::string text;
  std::size_t max_length = 0;  // 0: any
  char password_char = '\0';
  bool enabled = true;
  bool focused = false;
  bool all_selected = false;
};

struct CheckBox {
  std::string caption;
  bool checked = false;
  bool enabled = true;
};

struct Button {
  std::string caption;
  bool enabled = true;
};

inline constexpr int kVkReturn = 0x0D;

class TLogin : public addon::TPloverBaseEx {
 public:
  using LocalAddresses = std::function<std::vector<std::string>()>;

  // `main_frame` receives BUS_LOGIN_DONE and offers the login blocks.
  // `local_addresses` lists this machine's IPv4 addresses (default: the
  // host name's).
  explicit TLogin(addon::TPloverBaseEx* main_frame, LocalAddresses local_addresses = {});
  ~TLogin() override;
  TLogin(const TLogin&) = delete;
  TLogin& operator=(const TLogin&) = delete;

  std::int32_t OnScreenMessage(addon::TPloverBaseEx* sender, std::int32_t code, std::int32_t p4, std::int32_t p5,
                               void* p6, void* p7) override;

  // Handlers.
  void FormShow();
  void editIDKeyDown(int key);
  void editPWKeyDown(int key);
  void btConnectClick();
  void btCloseClick();
  void FirstTimerTimer();

  // The form, its controls (texts CP949).
  std::string caption;
  int width = 316;
  int height = 192;
  std::string Label1, Label2;
  Edit editID, editPW;
  CheckBox ckIDSave, ckMotu;
  Button btConnect, btClose, btConfig;
  std::string StatusBar;
  bool first_timer_enabled = true;
  static constexpr int kFirstTimerMs = 100;

  const LoginSettings& settings() const { return settings_; }
  const std::string& current_server() const { return current_server_; }
  std::uint16_t current_port() const { return current_port_; }
  std::int32_t connect_type() const { return connect_type_; }
  bool branch() const { return branch_; }
  void* kept_pointer() const { return kept_pointer_; }

  void Show() override { FormShow(); }

 private:
  // FirstTimer: a window of the creating thread whose timer runs
  // FirstTimerTimer from that thread's message loop.
  class FirstTimer;

  enum class Result { kAccepted, kRefused, kTakenOver };

  bool DoLogin();
  bool ConnectLoginSocket(const std::string& address, std::uint16_t port);
  void CloseLoginSocket();
  void DisableInputs();
  void EnableInputs();
  void ShowStatus(const std::string& text);
  bool SendLoginPacket(std::string_view packet);
  bool ReceiveLoginPacket(std::int16_t code);
  // The connection's last failure, for the debug output only: the status
  // line shows what the server says, never the socket layer.
  void Diagnose() const;
  // `after_takeover`: a second takeover is not offered.
  Result CheckLoginResult(bool after_takeover);
  Result ForceLogin();
  void FillMainConfig();
  void LoginSucceeded();
  void LoadLoginIni();
  void SetConnectType();
  void ApplyCommandLineServer();
  void CheckDemoAccount(const std::string& id);
  // A failure the user must see: the box, the socket closed, inputs back.
  bool Fail(const std::string& text);
  void Focus(Edit& edit);
  std::string Argument(std::size_t index) const;

  addon::TPloverBaseEx* main_frame_;
  LocalAddresses local_addresses_;
  addon::LoginHostData* host_ = nullptr;
  void* kept_pointer_ = nullptr;
  LoginSettings settings_;
  std::int32_t connect_setting_ = 0;
  std::int32_t connect_type_ = 3;
  bool branch_ = true;
  std::string current_server_;
  std::uint16_t first_port_ = 14000;
  std::uint16_t second_port_ = 14001;
  std::uint16_t current_port_ = 14000;
  PatchReply patch_reply_;
  LoginReply login_reply_;
  LoginLink link_;
  std::unique_ptr<FirstTimer> first_timer_;
};

}  // namespace signgate

#endif  // SIGNGATE_LOGIN_FORM_H_
