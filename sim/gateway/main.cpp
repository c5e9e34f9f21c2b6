// The simulated gateway as a program: serves the files of a folder to the
// launcher on an ephemeral loopback port, prints "port N" and runs until its
// standard input closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "sim_gateway.h"

int main(int argc, char** argv) {
  gateway_sim::SimGateway gateway(argc > 1 ? argv[1] : "");
  if (!gateway.ok()) {
    std::fprintf(stderr, "gateway_sim_server: %s\n", gateway.error().c_str());
    return 1;
  }
  std::printf("port %u\n", static_cast<unsigned>(gateway.port()));
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
