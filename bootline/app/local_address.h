// The local address the login reports to the gateway once connected: the
// IP this machine reaches the server from and the adapter's MAC.
//
// The outside library Netprobe.dll answers when it is there (loaded for the
// call and freed after it); when it is missing or leaves either value empty,
// the IP is the first address of the host name ("" when that lookup fails)
// and the MAC the NetBIOS adapter address.  Any thread.
#ifndef BOOTLINE_APP_LOCAL_ADDRESS_H_
#define BOOTLINE_APP_LOCAL_ADDRESS_H_

#include <string>

namespace bootline {

// Netprobe.dll's call: fills `ip` and `mac` (zero-terminated, cut to their
// sizes) for the route to `server`:`port`; returns 1 when both were found.
using GetLocalIpMacFunction = int (*)(const char* server, int port, char* ip, int ip_size, char* mac, int mac_size);

struct LocalAddress {
  std::string ip;
  std::string mac;
};

LocalAddress GetLocalAddress(const std::string& server, int port, const char* library = "Netprobe.dll");

}  // namespace bootline

#endif  // BOOTLINE_APP_LOCAL_ADDRESS_H_
