// Host names and their IPv4 addresses.
#ifndef WINPORT_RESOLVER_H_
#define WINPORT_RESOLVER_H_

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace winport {

// IPv4 address of a host name or dotted address, as "a.b.c.d".
std::optional<std::string> ResolveHostIPv4(std::string_view host);
std::string GetHostName();

namespace internal {
// The socket address of `host` (a name or dotted address) and `port`;
// nothing when the name does not resolve.
std::optional<sockaddr_in> MakeAddress(std::string_view host, std::uint16_t port);
}  // namespace internal

}  // namespace winport

#endif  // WINPORT_RESOLVER_H_
