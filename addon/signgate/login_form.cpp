/*
 * Runs the login dialog from its saved settings to the host's filled blocks. FormShow clears those
 * blocks and loads the INI choices; a click, or a one-shot timer when the command line names a
 * user, then starts DoLogin, which connects, exchanges a patch packet and a login packet, and
 * judges the reply. An accepted reply is copied into the blocks before BUS_LOGIN_DONE tells the
 * main frame. The methods share one link, the latest replies and the server and port in use.
 * FormShow has to come before a login, because host_ is set there.
 */
#include "login_form.h"

#include <algorithm>
#include <cstring>

#include "winport/base/bytes.h"
#include "winport/base/debug_output.h"
#include "winport/os/ini.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/base/messages.h"
#include "winport/ui/window.h"
#include "winport/net/socket.h"
#include "winport/base/text.h"

namespace signgate {

namespace {

constexpr char kSection[] = "LOGIN";

addon::LoginHostData* HostDataOf(addon::TPloverBaseEx* main_frame) {
  return main_frame != nullptr ? main_frame->LoginData() : nullptr;
}

// Asks the main frame directly instead of using host_, since the constructor needs the path before
// FormShow has set that member. Without host data the path is empty.
std::string IniFileOf(addon::TPloverBaseEx* main_frame) {
  const addon::LoginHostData* host = HostDataOf(main_frame);
  return host != nullptr ? host->ini_file : std::string();
}

// The default address source, used when the constructor is given none. It yields one address at
// most, and an empty list when the host name doesn't resolve.
std::vector<std::string> HostAddresses() {
  std::vector<std::string> addresses;
  if (const auto address = winport::ResolveHostIPv4(winport::GetHostName())) addresses.push_back(*address);
  return addresses;
}

// Writes four bytes at the field's offset without consulting its size, so it suits only four-byte
// fields.
void PutInt32(winport::MutableByteView bytes, winport::Field field, std::int32_t value) {
  winport::little_endian::Store32(bytes, field.offset, static_cast<std::uint32_t>(value));
}

// A text up to its zero, never past the field's width less one byte.
void PutZeroText(winport::MutableByteView bytes, winport::Field field, std::string_view text) {
  // The field's last byte is outside the range handed to PutText and stays the zero that
  // FormShow's fill left there. A 16-byte field therefore keeps at most 15 bytes of text.
  winport::PutText(bytes, {field.offset, field.size - 1}, text.substr(0, text.find('\0')), '\0');
}

}  // namespace

// A window of no size whose only job is to receive WM_TIMER and pass it to the form. It holds a
// reference to the form, so it must not outlive it; the form owns it through first_timer_.
class TLogin::FirstTimer : private winport::Window {
 public:
  explicit FirstTimer(TLogin& form) : form_(form) {
    Create("TLoginFirstTimer", "", 0, winport::RECT{});
    winport::SetTimer(hwnd(), 1, kFirstTimerMs);
  }
  ~FirstTimer() override {
    Stop();
    if (hwnd() != 0) winport::DestroyWindow(hwnd());
  }
  FirstTimer(const FirstTimer&) = delete;
  FirstTimer& operator=(const FirstTimer&) = delete;

  // Called by the form at the first tick, which makes the repeating timer fire once, and again by
  // the destructor, where a timer already gone does no harm.
  void Stop() {
    if (hwnd() != 0) winport::KillTimer(hwnd(), 1);
  }

 private:
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (message != winport::WM_TIMER) return Window::WindowProc(message, wParam, lParam);
    form_.FirstTimerTimer();
    return 0;
  }

  TLogin& form_;
};

// link_ takes its timeout from settings_, so settings_ has to be declared before it in the class:
// members are initialised in declaration order, not in the order of this list.
TLogin::TLogin(addon::TPloverBaseEx* main_frame, LocalAddresses local_addresses)
    : main_frame_(main_frame),
      local_addresses_(local_addresses ? std::move(local_addresses) : LocalAddresses(HostAddresses)),
      settings_(LoginSettings::Load(IniFileOf(main_frame))),
      link_(settings_.timeout) {
  caption = winport::cp949(u8"Plover차트 2.0 로그인");
  Label1 = winport::cp949(u8"아이디");
  Label2 = winport::cp949(u8"비밀번호");
  ckIDSave.caption = winport::cp949(u8"아이디 저장");
  ckMotu.caption = winport::cp949(u8"모의투자");
  btConnect.caption = winport::cp949(u8"접속");
  btClose.caption = winport::cp949(u8"종료");
  btConfig.caption = winport::cp949(u8"설정");
  editID.text = settings_.demo_id;
  editPW.text = settings_.demo_password;
  editPW.max_length = 10;
  editPW.password_char = '*';
  // Started last, once the fields that its tick reads and changes are set up.
  first_timer_ = std::make_unique<FirstTimer>(*this);
}

// Defined here because destroying first_timer_ needs the complete FirstTimer type.
TLogin::~TLogin() = default;

// Codes without a case are ignored, and the result is 1 either way. A status text is copied into
// the status bar within the call, since p6 need not live longer; a null p6 changes nothing.
std::int32_t TLogin::OnScreenMessage(addon::TPloverBaseEx*, std::int32_t code, std::int32_t, std::int32_t, void* p6,
                                     void*) {
  switch (code) {
    case addon::BUS_STATUS_TEXT:
      if (p6 != nullptr) ShowStatus(static_cast<const char*>(p6));
      break;
    case addon::BUS_ENABLE_INPUT: EnableInputs(); break;
    case addon::BUS_SET_POINTER:
      if (p6 != nullptr) kept_pointer_ = p6;
      break;
    default: break;
  }
  return 1;
}

// Each host block is optional and is cleared on its own. The zero fill also supplies the
// terminators that PutZeroText relies on.
void TLogin::FormShow() {
  host_ = HostDataOf(main_frame_);
  if (host_ != nullptr) {
    if (host_->main_config != nullptr) host_->main_config->bytes.fill(0);
    if (host_->login_flags != nullptr) host_->login_flags->bytes.fill(0);
    if (host_->connect_info != nullptr) host_->connect_info->bytes.fill(0);
  }
  // Has to follow the clearing above, because it already writes the connection setting into
  // connect_info, and to precede the branch check below, because it loads branch_.
  LoadLoginIni();
  first_port_ = current_port_ = settings_.first_port;
  second_port_ = settings_.second_port;
  const std::vector<std::string> addresses = local_addresses_();
  const std::string local_address = addresses.empty() ? std::string() : addresses.front();
  const bool internal = std::any_of(settings_.internal_prefixes.begin(), settings_.internal_prefixes.end(),
                                    [&](const std::string& prefix) {
                                      // An empty prefix is skipped since every text starts with
                                      // it, which would make any machine count as internal.
                                      return !prefix.empty() && local_address.starts_with(prefix);
                                    });
  // The branch setting survives only on a machine with an internal address; with no known address
  // it is switched off too.
  if (!internal) branch_ = false;
}

void TLogin::LoadLoginIni() {
  const std::string ini = IniFileOf(main_frame_);
  ckIDSave.checked = winport::GetPrivateProfileInt(kSection, "ck1", 0, ini.c_str()) != 0;
  editID.text = ckIDSave.checked && editID.enabled ? winport::GetProfileText(kSection, "ID", "", ini) : "";
  editID.text = settings_.demo_id;
  connect_setting_ = static_cast<std::int32_t>(
      winport::GetPrivateProfileInt(kSection, winport::cp949(u8"접속설정").c_str(), 0, ini.c_str()));
  if (host_ != nullptr && host_->connect_info != nullptr) {
    PutInt32(host_->connect_info->bytes, addon::connect_info::kSetting, connect_setting_);
  }
  ckMotu.checked = winport::GetPrivateProfileInt(kSection, winport::cp949(u8"모투").c_str(), 0, ini.c_str()) != 0;
  const std::string configured_server =
      winport::GetProfileText(kSection, winport::cp949(u8"서버IP"), settings_.default_server, ini);
  const std::string multiple_key = winport::cp949(u8"다중접속");
  const std::string multiple = winport::GetProfileText(kSection, multiple_key, "", ini);
  // Without a one-time choice the configured server is used, or the default from settings_ when
  // the INI has none. IP_1 and IP_2 select the two alternatives instead.
  if (multiple.empty()) {
    current_server_ = configured_server;
  } else {
    current_server_ = multiple == "IP_1" ? settings_.alternative1 : multiple == "IP_2" ? settings_.alternative2 : "";
    // The choice holds for this one start only.
    winport::WritePrivateProfileString(kSection, multiple_key.c_str(), "", ini.c_str());
  }
  // Counts as on when the key is absent, unlike the other switches read here, which default to 0.
  branch_ = winport::GetPrivateProfileInt(kSection, winport::cp949(u8"지점UDP").c_str(), 1, ini.c_str()) != 0;
  SetConnectType();
}

// Both login requests send this value as an int16, and the main block records it. It must be
// refreshed whenever connect_setting_ changes.
void TLogin::SetConnectType() { connect_type_ = connect_setting_ != 0 ? 100 : 3; }

void TLogin::editIDKeyDown(int key) {
  if (key == kVkReturn) Focus(editPW);
}

void TLogin::editPWKeyDown(int key) {
  if (key == kVkReturn) btConnectClick();
}

// Inputs are locked first so that a second click can't start another login. A true result from
// DoLogin means the outcome has been dealt with, refusals included, and that the inputs are
// already in their final state.
void TLogin::btConnectClick() {
  DisableInputs();
  if (!DoLogin()) EnableInputs();
}

// Sends the same code as a successful login, but with p4 at 0 where LoginSucceeded sends 1.
void TLogin::btCloseClick() { main_frame_->OnScreenMessage(this, addon::BUS_LOGIN_DONE, 0, 0, nullptr, nullptr); }

void TLogin::FirstTimerTimer() {
  first_timer_enabled = false;
  // Stopped before the login begins, so that a later tick can't start a second one while the first
  // is still at work.
  first_timer_->Stop();
  const std::string user = Argument(0);
  // With no user on the command line the form simply waits for the user to fill it in.
  if (user.empty()) return;
  ApplyCommandLineServer();
  editID.text = user;
  // Only the demo ID brings its own password; for another ID the login goes on with what editPW
  // already holds.
  CheckDemoAccount(user);
  btConnectClick();
}

// Runs after LoadLoginIni, so a server on the command line replaces the one chosen from the INI
// file.
void TLogin::ApplyCommandLineServer() {
  const std::string server = Argument(1);
  if (server.empty()) return;
  current_server_ = server;
}

void TLogin::CheckDemoAccount(const std::string& id) {
  if (id == settings_.demo_id) editPW.text = settings_.demo_password;
}

// A missing argument, an empty one and a missing host all give an empty text, so callers test only
// for that.
std::string TLogin::Argument(std::size_t index) const {
  return host_ != nullptr && index < host_->arguments.size() ? host_->arguments[index] : std::string();
}

void TLogin::Focus(Edit& edit) {
  // Both are cleared before one is set, because edit is itself one of the two.
  editID.focused = editPW.focused = false;
  edit.focused = true;
}

void TLogin::DisableInputs() {
  editID.enabled = editPW.enabled = ckIDSave.enabled = ckMotu.enabled = false;
  btConnect.enabled = btClose.enabled = btConfig.enabled = false;
}

void TLogin::EnableInputs() {
  editID.enabled = editPW.enabled = ckIDSave.enabled = ckMotu.enabled = true;
  btConnect.enabled = btClose.enabled = btConfig.enabled = true;
}

void TLogin::ShowStatus(const std::string& text) { StatusBar = text; }

// Unlocks the inputs as well as closing the link, so a caller that wants them locked has to lock
// them afterwards.
void TLogin::CloseLoginSocket() {
  link_.Close();
  EnableInputs();
}

// The link is closed and the form unlocked before the box opens. The constant false lets DoLogin
// report a failure and return in one statement.
bool TLogin::Fail(const std::string& text) {
  CloseLoginSocket();
  winport::MessageBox(0, text, caption, winport::MB_OK);
  return false;
}

void TLogin::Diagnose() const { winport::OutputDebugString("TLogin: " + link_.error()); }

// Server and port change only on success, so a failed attempt leaves the earlier choice in place.
// The next login starts with the server reached last.
bool TLogin::ConnectLoginSocket(const std::string& address, std::uint16_t port) {
  if (!link_.Connect(address, port)) {
    Diagnose();
    return false;
  }
  // What the blocks record is where the connection was made.
  current_server_ = address;
  current_port_ = port;
  return true;
}

bool TLogin::DoLogin() {
  if (editID.text.empty()) {
    winport::MessageBox(0, winport::cp949(u8"사용자 아이디를 입력하여 주십시오."), caption, winport::MB_OK);
    EnableInputs();
    Focus(editID);
    editID.all_selected = true;
    return false;
  }
  if (editPW.text.empty()) {
    winport::MessageBox(0, winport::cp949(u8"사용자 비밀번호를 입력하여 주십시오."), caption, winport::MB_OK);
    EnableInputs();
    Focus(editPW);
    editPW.all_selected = true;
    return false;
  }
  // Counts bytes, not characters, and an ID of exactly kUserIdWidth bytes is already too long.
  if (editID.text.size() >= kUserIdWidth) {
    winport::MessageBox(0, winport::cp949(u8"사용자 아이디가 너무 깁니다."), caption, winport::MB_OK);
    EnableInputs();
    Focus(editID);
    editID.all_selected = true;
    return false;
  }
  // A copy is needed here: ConnectLoginSocket assigns current_server_ while the list is being
  // walked.
  std::vector<std::string> servers{current_server_};
  servers.insert(servers.end(), settings_.fallback_servers.begin(), settings_.fallback_servers.end());
  // Tries both ports of a server before moving to the next and stops at the first connection. With
  // two fallback servers that is at most six attempts.
  const bool connected = std::any_of(servers.begin(), servers.end(), [&](const std::string& server) {
    for (const std::uint16_t port : {first_port_, second_port_}) {
      if (ConnectLoginSocket(server, port)) return true;
      // Closes what the failed attempt left so that the next one starts from a closed link.
      link_.Close();
    }
    return false;
  });
  if (!connected) {
    return Fail(winport::cp949(u8"서버에 접속하지 못했습니다.\n\n네트웍을 점검해주시기 바랍니다."));
  }
  // The patch exchange comes first on the connection, and its reply is kept because FillMainConfig
  // copies the text and number from it.
  if (!SendLoginPacket(PatchRequest())) {
    return Fail(winport::cp949(u8"패치요청 패킷을 보내지 못했습니다.\n\n재접속 하시기 바랍니다."));
  }
  if (!ReceiveLoginPacket(PT_PATCH_REPLY)) {
    return Fail(winport::cp949(u8"패치수신 패킷을 받지 못했습니다.\n\n재접속 하시기 바랍니다."));
  }
  if (!SendLoginPacket(LoginRequest(editID.text, static_cast<std::int16_t>(connect_type_), branch_))) {
    return Fail(winport::cp949(u8"로그인 요청 패킷을 송신하지 못했습니다.\n\n재접속 하시기 바랍니다."));
  }
  if (!ReceiveLoginPacket(PT_LOGIN_REPLY)) {
    return Fail(winport::cp949(u8"로그인 패킷을 수신하지 못했습니다.(2)\n\n재접속 하시기 바랍니다."));
  }
  // The link is still open here, which a takeover needs for its second request. kTakenOver means
  // that ForceLogin has already finished or reported the login, so nothing is left to do.
  switch (CheckLoginResult(false)) {
    case Result::kAccepted: LoginSucceeded(); break;
    case Result::kRefused: Fail(winport::cp949(u8"[1080] 로그인에 실패하였습니다.")); break;
    case Result::kTakenOver: break;
  }
  return true;
}

bool TLogin::SendLoginPacket(std::string_view packet) {
  if (link_.Send(packet)) return true;
  Diagnose();
  return false;
}

// A stored reply is replaced only when the new packet parses, so a failure leaves the old one
// intact. A code other than PT_PATCH_REPLY is read as a login reply.
bool TLogin::ReceiveLoginPacket(std::int16_t code) {
  const auto bytes = link_.Receive(code);
  if (!bytes) {
    Diagnose();
    return false;
  }
  if (code == PT_PATCH_REPLY) {
    const auto reply = ReadPatchReply(*bytes);
    if (!reply) return false;
    patch_reply_ = *reply;
  } else {
    const auto reply = ReadLoginReply(*bytes);
    if (!reply) return false;
    login_reply_ = *reply;
  }
  return true;
}

// Result 0 fills the host's blocks at once, before the caller announces the login. Other results
// show the server's text or, for 1000, offer to end the other session; after_takeover keeps that
// offer from being made twice.
TLogin::Result TLogin::CheckLoginResult(bool after_takeover) {
  // Any code but 0 is a refusal, whatever the connection setting says.
  switch (login_reply_.result) {
    case 0: FillMainConfig(); return Result::kAccepted;
    case 1000:
      // Asked again after a takeover, the server is refusing: its text
      // goes to the status line as an unknown code's does.
      if (after_takeover) {
        ShowStatus(login_reply_.message);
        break;
      }
      if (winport::MessageBox(0,
                              winport::cp949(u8"이미 다른 사용자가 동일한 아이디로 접속하였습니다.\r\n끊고 "
                                             u8"접속하시겠습까?"),
                              winport::cp949(u8"동시접속"),
                              winport::MB_YESNO | winport::MB_ICONWARNING) == winport::IDYES) {
        return ForceLogin();
      }
      break;
    case 1001:
      winport::MessageBox(0, login_reply_.message, caption, winport::MB_OK);
      // The selection shows which input to correct: the ID for 1001, the password for 1003,
      // neither for 1002.
      editID.all_selected = true;
      break;
    case 1002: winport::MessageBox(0, login_reply_.message, caption, winport::MB_OK); break;
    case 1003:
      winport::MessageBox(0, login_reply_.message, caption, winport::MB_OK);
      editPW.all_selected = true;
      break;
    default: ShowStatus(login_reply_.message); break;
  }
  return Result::kRefused;
}

TLogin::Result TLogin::ForceLogin() {
  // Uses the token of the refused reply over the same connection. The request is built before
  // ReceiveLoginPacket overwrites login_reply_ with the new answer.
  if (!SendLoginPacket(ForceLoginRequest(login_reply_.token, static_cast<std::int16_t>(connect_type_), branch_)) ||
      !ReceiveLoginPacket(PT_LOGIN_REPLY)) {
    Fail(winport::cp949(u8"로그인 패킷을 수신하지 못했습니다.[동시접속]"));
    return Result::kTakenOver;
  }
  // A refusal here has said what it has to say; the form is ready again.
  CloseLoginSocket();
  // Passing true rules out another ForceLogin, so the two methods call each other one level deep
  // at most. Success is announced here because DoLogin does nothing for kTakenOver.
  if (CheckLoginResult(true) == Result::kAccepted) LoginSucceeded();
  return Result::kTakenOver;
}

// Copies both replies, the inputs and the connection in use into the host's own memory. A block
// the host doesn't offer is skipped without affecting the others.
void TLogin::FillMainConfig() {
  if (host_ == nullptr) return;
  namespace mc = addon::main_config;
  namespace ci = addon::connect_info;
  if (host_->main_config != nullptr) {
    const winport::MutableByteView block(host_->main_config->bytes);
    PutInt32(block, mc::kMark, mc::kLayoutMark);
    PutInt32(block, mc::kReply1164, login_reply_.value1164);
    PutInt32(block, mc::kReply1168, login_reply_.value1168);
    PutInt32(block, mc::kServerDate, login_reply_.server_date);
    PutInt32(block, mc::kServerDateAgain, login_reply_.server_date);
    PutZeroText(block, mc::kUserId, editID.text);
    PutZeroText(block, mc::kPassword, editPW.text);
    PutZeroText(block, mc::kText1096, login_reply_.text1096);
    PutZeroText(block, mc::kText1128, login_reply_.text1128);
    for (std::size_t i = 0; i < login_reply_.servers.size(); ++i) {
      const ServerEntry& entry = login_reply_.servers[i];
      // An entry is two 16-byte texts and a 4-byte number, 36 bytes in all. At that size the fifth
      // starts at 144 + 4 * 36 = 288 and ends at 324, where kPatchText begins.
      const std::size_t at = mc::kServers.offset + i * login_reply::kServerEntrySize;
      PutZeroText(block, {at, 16}, entry.first);
      PutZeroText(block, {at + 16, 16}, entry.second);
      PutInt32(block, {at + 32, 4}, entry.number);
    }
    PutZeroText(block, mc::kPatchText, patch_reply_.text);
    PutInt32(block, mc::kPatchNumber, patch_reply_.number);
    PutInt32(block, mc::kConnectType, connect_type_);
    PutInt32(block, mc::kReply1188, login_reply_.value1188);
    PutInt32(block, mc::kReply1196, login_reply_.value1196);
    PutInt32(block, mc::kReply1192, login_reply_.value1192);
    // Stores 1 or 0. The server name is lowered first, so the match ignores ASCII case.
    PutInt32(block, mc::kMarkerServer, winport::ToLowerAscii(current_server_).find("quib") != std::string::npos);
    PutInt32(block, mc::kZero364, 0);
  }
  if (host_->login_flags != nullptr) {
    const winport::MutableByteView flags(host_->login_flags->bytes);
    for (std::size_t i = 0; i < login_reply_.flags.size(); ++i) {
      // Flags are packed four bytes apart: flag 2 goes to offset 8, and the 44-byte block has room
      // for eleven.
      PutInt32(flags, {i * 4, 4}, login_reply_.flags[i]);
    }
  }
  if (host_->connect_info != nullptr) {
    const winport::MutableByteView info(host_->connect_info->bytes);
    PutInt32(info, ci::kSetting, connect_setting_);
    PutZeroText(info, ci::kServer, current_server_);
    PutInt32(info, ci::kPort, current_port_);
    // One-byte fields are set directly, as PutInt32 would run over the bytes after them.
    info.data()[ci::kMock.offset] = ckMotu.checked ? 1 : 0;
    const std::string udp_argument = Argument(2);
    const ServerEntry& fifth = login_reply_.servers[4];
    // Address and port are chosen together: a UDP server from the command line goes with port
    // 50510, otherwise both come from the fifth server entry of the reply.
    PutZeroText(info, ci::kUdpServer, udp_argument.empty() ? fifth.first : udp_argument);
    PutInt32(info, ci::kUdpPort, udp_argument.empty() ? fifth.number : 50510);
    info.data()[ci::kBranch.offset] = branch_ ? 1 : 0;
  }
}

void TLogin::LoginSucceeded() {
  // The order matters: closing the link unlocks the inputs, so they are locked again after it. The
  // message goes last because the main frame may call back into the form while handling it.
  CloseLoginSocket();
  DisableInputs();
  main_frame_->OnScreenMessage(this, addon::BUS_LOGIN_DONE, 1, 0, nullptr, nullptr);
}

}  // namespace signgate
