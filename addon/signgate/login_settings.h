// The login form's own settings: the login servers, the ports, the socket
// time-out, the internal network and the demo account.  They are read from
// the host's settings file, section "SIGNGATE", which the form never writes;
// a missing key keeps its default.
#ifndef SIGNGATE_LOGIN_SETTINGS_H_
#define SIGNGATE_LOGIN_SETTINGS_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace signgate {

struct LoginSettings {
  std::array<std::string, 3> fallback_servers{"login1.plover.co.kr", "login2.plover.co.kr", "login3.plover.co.kr"};
  std::string default_server = "login.plover.co.kr";
  std::string alternative1 = "login-a.plover.co.kr";  // "다중접속" = "IP_1"
  std::string alternative2 = "login-b.plover.co.kr";  // "다중접속" = "IP_2"
  std::array<std::string, 4> internal_prefixes{"10.10.", "10.20.", "172.16.", "192.168.100."};
  std::string demo_id = "plover";
  std::string demo_password = "demopw01";
  std::uint16_t first_port = 14000;
  std::uint16_t second_port = 14001;
  std::chrono::milliseconds timeout{10000};

  static LoginSettings Load(std::string_view ini_file);
};

}  // namespace signgate

#endif  // SIGNGATE_LOGIN_SETTINGS_H_
