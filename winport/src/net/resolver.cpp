/*
 * Resolves hosts to IPv4 text through getaddrinfo and builds socket addresses from it; a host that
 * does not resolve gives an empty optional.
 */
#include "winport/net/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace winport {

std::optional<std::string> ResolveHostIPv4(std::string_view host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  // Takes the first result only; the AF_INET hint makes the cast valid.
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(found);
  return std::string(text);
}

std::string GetHostName() {
  char name[256] = {};
  // Leaves the last byte zero, since a cut-off name may lack its terminator.
  gethostname(name, sizeof name - 1);
  return name;
}

namespace internal {

std::optional<sockaddr_in> MakeAddress(std::string_view host, std::uint16_t port) {
  auto ip = ResolveHostIPv4(host);
  if (!ip) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, ip->c_str(), &address.sin_addr);
  return address;
}

}  // namespace internal

}  // namespace winport
