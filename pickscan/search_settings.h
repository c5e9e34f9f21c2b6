// Where the search client finds its gateway: two gateway hosts, a debug
// variant of the first, and the gateway port.
//
// They are settings of the library, read once when the client is built, from
// the section [Gateway] of "Pickscan.ini" in the Windows folder:
//   Host1, Host2     the two gateway hosts (default 127.0.0.1 each)
//   Host1Debug       used instead of Host1 when a file or folder named
//                    "Debug" (any case) lies beside the host program
//                    (default 127.0.0.1)
//   Port             the gateway port (default 15000; a value outside
//                    1..65535 keeps the default)
// The gateway port also tells the connection's stage: a socket on that port
// talks to a gateway, any other port to a search server.
//
// A SearchSettings is a plain value; LoadSearchSettings may be called from
// any thread.
#ifndef PICKSCAN_SEARCH_SETTINGS_H_
#define PICKSCAN_SEARCH_SETTINGS_H_

#include <cstdint>
#include <filesystem>
#include <string>

namespace pickscan {

inline constexpr const char* kSettingsFile = "Pickscan.ini";
inline constexpr std::uint16_t kDefaultGatewayPort = 15000;

struct SearchSettings {
  std::string gateway_host1 = "127.0.0.1";
  std::string gateway_host1_debug = "127.0.0.1";
  std::string gateway_host2 = "127.0.0.1";
  bool use_debug_gateway = false;
  std::uint16_t gateway_port = kDefaultGatewayPort;

  // The gateway host of index 0 (host 1, or its debug variant) or 1 (host 2).
  const std::string& GatewayHost(int index) const;
};

// The settings, "Debug" looked for in `host_folder` (a host path).
SearchSettings LoadSearchSettings(const std::filesystem::path& host_folder);
// The same for the folder of the host process's executable.
SearchSettings LoadSearchSettings();

}  // namespace pickscan

#endif  // PICKSCAN_SEARCH_SETTINGS_H_
