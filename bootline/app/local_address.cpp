#include "app/local_address.h"

#include <array>

#include "app/netbios_mac.h"
#include "winport/os/process.h"
#include "winport/net/socket.h"

namespace bootline {

LocalAddress GetLocalAddress(const std::string& server, int port, const char* library) {
  LocalAddress local;
  if (winport::HMODULE module = winport::LoadLibrary(library)) {
    if (const auto probe = reinterpret_cast<GetLocalIpMacFunction>(winport::GetProcAddress(module, "GetLocalIpMac"))) {
      std::array<char, 64> ip{};
      std::array<char, 64> mac{};
      probe(server.c_str(), port, ip.data(), static_cast<int>(ip.size()), mac.data(), static_cast<int>(mac.size()));
      local = {ip.data(), mac.data()};
    }
    winport::FreeLibrary(module);
  }
  if (local.ip.empty() || local.mac.empty()) {
    local.ip = winport::ResolveHostIPv4(winport::GetHostName()).value_or("");
    GetNetbiosMac(&local.mac);
  }
  return local;
}

}  // namespace bootline
