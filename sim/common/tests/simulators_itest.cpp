// What every simulated server promises on top of the loopback peer: it says
// whether it listens and on which port, reports a port it cannot have
// instead of hiding it as port 0, and waits for its clients.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "addon_login_server.h"
#include "search_gateway_sim.h"
#include "broadcast_server.h"
#include "sim_gateway.h"
#include "search_server_sim.h"
#include "trading_server.h"
#include "winport/net/socket.h"

namespace sim_common {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// One simulator, seen through what they all have.
struct Probe {
  std::shared_ptr<void> sim;
  std::function<bool()> ok;
  std::function<std::uint16_t()> port;
  std::function<std::string()> error;
  std::function<bool(std::size_t)> wait_for_clients;
};

template <typename Sim>
Probe ProbeOf(std::shared_ptr<Sim> sim) {
  return {sim, [sim] { return sim->ok(); }, [sim] { return sim->port(); }, [sim] { return sim->error(); },
          [sim](std::size_t count) { return sim->WaitForClients(count, kPatience); }};
}

// The search peers listen once started.
template <typename Sim>
Probe Started(std::uint16_t port) {
  auto sim = std::make_shared<Sim>();
  sim->Start("127.0.0.1", port);
  return ProbeOf(sim);
}

// The trading server counts its patience in milliseconds.
Probe Trading(std::uint16_t port) {
  auto sim = std::make_shared<sim::TradingServer>(port);
  return {sim, [sim] { return sim->ok(); }, [sim] { return sim->port(); }, [sim] { return sim->error(); },
          [sim](std::size_t count) { return sim->WaitForClients(count, 10000); }};
}

Probe AddonLogin(std::uint16_t port) {
  auto sim = std::make_shared<addon_login_sim::AddonLoginServer>(addon_login_sim::ServerOptions{});
  sim->Listen(port);
  return ProbeOf(sim);
}

Probe Broadcast(std::uint16_t port) { return ProbeOf(std::make_shared<broadcast_sim::BroadcastServer>(port)); }

// The trading gateway always takes a free port of its own.
Probe Gateway(std::uint16_t port) {
  if (port != 0) return {};
  return ProbeOf(std::make_shared<gateway_sim::SimGateway>());
}

struct Case {
  const char* name;
  // A simulator listening on `port` (0: any free one).
  std::function<Probe(std::uint16_t port)> make;
};

const Case kSimulators[] = {
    {"search gateway", Started<searchsim::SearchGatewaySim>},
    {"search server", Started<searchsim::SearchServerSim>},
    {"trading server", Trading},
    {"trading gateway", Gateway},
    {"broadcast server", Broadcast},
    {"add-on login server", AddonLogin},
};

TEST(SimulatorsTest, EachListensAndWaitsForItsClients) {
  for (const Case& c : kSimulators) {
    SCOPED_TRACE(c.name);
    const Probe sim = c.make(0);
    ASSERT_TRUE(sim.ok()) << sim.error();
    ASSERT_NE(sim.port(), 0);
    EXPECT_EQ(sim.error(), "");
    winport::BlockingSocket client;
    ASSERT_TRUE(client.Connect("127.0.0.1", sim.port()));
    EXPECT_TRUE(sim.wait_for_clients(1));
  }
}

TEST(SimulatorsTest, EachReportsAPortInUse) {
  for (const Case& c : kSimulators) {
    SCOPED_TRACE(c.name);
    const Probe first = c.make(0);
    ASSERT_TRUE(first.ok());
    const Probe second = c.make(first.port());
    if (!second.sim) continue;  // it cannot be given a port
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.port(), 0);
    EXPECT_NE(second.error().find("127.0.0.1:" + std::to_string(first.port())), std::string::npos) << second.error();
  }
}

}  // namespace
}  // namespace sim_common
