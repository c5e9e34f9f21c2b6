// The simulated search gateway and search server as a program, for the demo
// and for trying a host by hand: both listen on 127.0.0.1, the gateway
// redirects every login to the server, and the server pushes a small result
// for each registered condition once a second.
//
//   search_sim [gateway-port]     (default: a free port; both ports are printed)
#include <cstdio>
#include <cstdlib>

#include "search_gateway_sim.h"
#include "search_server_sim.h"
#include "winport/ui/message_loop.h"

namespace {

searchsim::SearchServerSim* server = nullptr;

void PushResults(winport::HWND, winport::UINT, std::uintptr_t, winport::DWORD) {
  static std::uint32_t price = 70000;
  price += 100;
  for (std::int32_t code : server->registered()) {
    server->PushResult(code, {{"005930", '1', price}, {"035720", '2', price / 2}});
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto wanted = static_cast<std::uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0);
  searchsim::SearchGatewaySim gateway;
  searchsim::SearchServerSim search_server;
  server = &search_server;
  const std::uint16_t gateway_port = gateway.Start("127.0.0.1", wanted);
  const std::uint16_t server_port = search_server.Start();
  if (gateway_port == 0 || server_port == 0) {
    std::fprintf(stderr, "search_sim: %s\n", (gateway_port == 0 ? gateway.error() : search_server.error()).c_str());
    return 1;
  }
  gateway.set_redirect("127.0.0.1", server_port);
  std::printf("gateway 127.0.0.1:%u, search server 127.0.0.1:%u\n", gateway_port, server_port);
  std::fflush(stdout);
  winport::SetTimer(0, 0, 1000, PushResults);
  return winport::RunMessageLoop();
}
