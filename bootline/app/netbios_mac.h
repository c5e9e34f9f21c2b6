// The local adapter address the logon carries when the outside IP helper
// library gives none.
//
// The original asked each NetBIOS adapter for its status and took the address
// of the one with the lowest adapter number.  Here the adapters are the
// network interfaces the system lists under /sys/class/net, and the lowest
// interface index wins; the loopback interface and interfaces without an
// address are skipped.  Safe to call from any thread.
#ifndef BOOTLINE_APP_NETBIOS_MAC_H_
#define BOOTLINE_APP_NETBIOS_MAC_H_

#include <filesystem>
#include <string>

namespace bootline {

// 1 and the address as twelve lower-case hex digits ("%02x" six times), or 0
// and "000000000000" when no adapter answers.  `interfaces` is the folder the
// system lists its interfaces in (tests give their own).
int GetNetbiosMac(std::string* mac, const std::filesystem::path& interfaces = "/sys/class/net");

}  // namespace bootline

#endif  // BOOTLINE_APP_NETBIOS_MAC_H_
