// The simulated trading server as a program, for the demo and for tests that
// run the terminal's main program as a separate process.  It answers every TR
// as accepted until it gets SIGINT or SIGTERM.
//
//   trading_sim [--port N] [--consent C]
//
// N defaults to 0 (an ephemeral port); C is the flag the consent TR
// "PIIO3724" answers (default 1, agreed).
//
// Its first line on standard output names the port it listens on.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "consent_reply.h"
#include "trading_server.h"

int main(int argc, char** argv) {
  long port = 0;
  char consent = '1';
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0) port = std::strtol(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--consent") == 0 && argv[i + 1][0] != '\0') consent = argv[i + 1][0];
  }
  if (port < 0 || port > 65535) {
    std::fprintf(stderr, "trading_sim: bad port %ld\n", port);
    return 2;
  }
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);  // before the server's thread starts

  sim::TradingServer server(static_cast<std::uint16_t>(port));
  if (!server.ok()) {
    std::fprintf(stderr, "trading_sim: %s\n", server.error().c_str());
    return 1;
  }
  server.SetHandler(sim::kConsentTrCode, sim::ConsentReplyHandler(consent));
  std::printf("trading server listening on 127.0.0.1:%u\n", server.port());
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  return 0;
}
