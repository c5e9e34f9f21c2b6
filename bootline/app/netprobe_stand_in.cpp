// A stand-in for the address library Netprobe.dll: GetLocalIpMac (see
// local_address.h).  A server on the loopback network is reached from
// 127.0.0.1; any other from the first address of this host's name.  The MAC
// is the NetBIOS adapter address of the launcher's own rule.
#include <cstring>
#include <string>

#include "app/local_address.h"
#include "app/netbios_mac.h"
#include "winport/base/export.h"
#include "winport/net/socket.h"

namespace {

void CopyOut(const std::string& text, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

WINPORT_EXPORT int GetLocalIpMac(const char* server, int, char* ip, int ip_size, char* mac, int mac_size) {
  return winport::GuardExport("GetLocalIpMac", 0, [&] {
    const std::string target = server != nullptr ? server : "";
    const std::string resolved = winport::ResolveHostIPv4(target).value_or("");
    const std::string local = resolved.starts_with("127.") ? "127.0.0.1"
                                                           : winport::ResolveHostIPv4(winport::GetHostName()).value_or("");
    std::string adapter;
    const int found = bootline::GetNetbiosMac(&adapter);
    CopyOut(local, ip, ip_size);
    CopyOut(found ? adapter : "", mac, mac_size);
    return !local.empty() && found ? 1 : 0;
  });
}
