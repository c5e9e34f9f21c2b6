/*
 * Fills the login settings from one snapshot of the host's INI file. The value already in the
 * struct is passed as the fallback for its key, so the defaults live only in the struct's
 * initialisers, and ports or time-outs out of range are passed over.
 */
#include "login_settings.h"

#include <string>

#include "winport/os/ini.h"
#include "winport/base/text.h"

namespace signgate {

LoginSettings LoginSettings::Load(std::string_view ini_file) {
  LoginSettings settings;
  const winport::ProfileSnapshot ini(ini_file);
  constexpr std::string_view kSection = "SIGNGATE";
  const auto text = [&](std::string_view key, std::string& value) { value = ini.Text(kSection, key, value); };
  const auto port = [&](std::string_view key, std::uint16_t& value) {
    const int read = ini.Int(kSection, key, value);
    // 0, a negative number or 70000 leaves the port as it was; a plain cast would turn 70000 into
    // 4464.
    if (read > 0 && read <= 0xFFFF) value = static_cast<std::uint16_t>(read);
  };
  for (std::size_t i = 0; i < settings.fallback_servers.size(); ++i) {
    // Keys count from 1: index 0 reads Fallback1.
    text(winport::Format("Fallback%zu", i + 1), settings.fallback_servers[i]);
  }
  text("DefaultServer", settings.default_server);
  text("IP_1", settings.alternative1);
  text("IP_2", settings.alternative2);
  for (std::size_t i = 0; i < settings.internal_prefixes.size(); ++i) {
    text(winport::Format("InternalPrefix%zu", i + 1), settings.internal_prefixes[i]);
  }
  text("DemoID", settings.demo_id);
  text("DemoPassword", settings.demo_password);
  port("Port1", settings.first_port);
  port("Port2", settings.second_port);
  const int timeout = ini.Int(kSection, "TimeoutMs", static_cast<int>(settings.timeout.count()));
  if (timeout > 0) settings.timeout = std::chrono::milliseconds(timeout);
  return settings;
}

}  // namespace signgate
