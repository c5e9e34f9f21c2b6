#include "launcher_flow.h"

#include <cstdio>
#include <optional>
#include <string>

#include "bootline/login_record.h"
#include "gateway/gateway_client.h"
#include "gateway/logon.h"
#include "sim_gateway.h"
#include "winport/file_system.h"
#include "winport/ini.h"
#include "winport/text.h"
#include "winport/window.h"

namespace demo {

namespace {

constexpr char kApplication[] = "C:\\Quillon\\Bin";
constexpr char kUser[] = "hong01";
constexpr char kPassword[] = "pw1234";

// The login window's stand-in: it hands every message to the gateway client,
// as the launcher's login window does.
class LoginWindow : public winport::Window {
 public:
  explicit LoginWindow(bootline::GatewayClient& client) : client_(client) {}
  ~LoginWindow() override {
    if (hwnd()) winport::DestroyWindow(hwnd());
  }
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    if (std::optional<winport::LRESULT> handled = client_.HandleMessage(message, wParam, lParam)) return *handled;
    return Window::WindowProc(message, wParam, lParam);
  }

 private:
  bootline::GatewayClient& client_;
};

bool LogOn(gateway_sim::SimGateway& gateway, bool encipher) {
  const char* how = encipher ? "enciphered" : "plain";
  bootline::GatewayClient client{bootline::InstallFolders{kApplication, "C:\\Quillon", "C:\\Program Files\\VelcorCommon"}};
  LoginWindow window(client);
  if (!window.Create("LoginWnd", "Quillon Login", 0, winport::RECT{0, 0, 400, 300})) return false;
  client.SetWindow(window.hwnd());

  const std::string ini = std::string(kApplication) + "\\System\\Comms.ini";
  winport::WritePrivateProfileString("PORTINFO", "PORT", std::to_string(gateway.port()).c_str(), ini.c_str());
  winport::WritePrivateProfileString("DEBUG", "ENCRYPTION", encipher ? "1" : "0", ini.c_str());
  if (client.LoadConnectSettings() != 1 || client.ConnectHost() != 1 || !client.WaitForConnection(10000)) {
    std::printf("launcher: could not connect to the gateway (%s)\n", how);
    return false;
  }
  if (encipher) {
    if (!client.WaitForKeyExchange()) {
      std::printf("launcher: the session key was not agreed\n");
      return false;
    }
    std::printf("launcher: session key agreed with the gateway (RSA-OAEP, AES-128-CBC)\n");
  }
  const bool accepted = client.Logon(bootline::LogonFields{kUser, kPassword, 0, false, "127.0.0.1", "000000000000"}) == 1;
  if (accepted) {
    std::printf("launcher: logon of %s (%s) accepted, menu file %s\n", kUser, how, client.menu_file().c_str());
  } else {
    std::printf("launcher: logon of %s (%s) refused: %s\n", kUser, how, winport::utf8(client.status_text()).c_str());
  }
  client.HostDisconnect();
  return accepted;
}

}  // namespace

bool RunLauncherLogons(const std::filesystem::path& work_folder, bootline::CShareMem& login_record) {
  const std::filesystem::path users = work_folder / "gateway-users.txt";
  const winport::FileStatus written = winport::GetFileSystem().WriteFileAtomically(
      users, std::string(kUser) + '|' + kPassword + "|1|\n", winport::FileMode::kOwnerOnly);
  if (!written.ok()) {
    std::printf("launcher: the gateway's users could not be written: %s\n", written.ToString().c_str());
    return false;
  }

  gateway_sim::SimGateway gateway;
  gateway.EnableLogon(users);
  std::printf("launcher: simulated gateway on 127.0.0.1:%u\n", gateway.port());
  const bool plain = LogOn(gateway, false);
  gateway.EnableKeyExchange();
  const bool enciphered = LogOn(gateway, true);
  if (!plain || !enciphered) return false;

  bootline::LoginShareRecord record;
  record.cUseOrderCert = '0';
  record.cUserType = 1;
  record.szUserId = kUser;
  record.szPassword = kPassword;
  if (login_record.Write(record) != 1) {
    std::printf("launcher: the login record could not be written\n");
    return false;
  }
  std::printf("launcher: login record written to shared memory \"VQShareMemMap\"\n");
  return true;
}

}  // namespace demo
