// A simulated search server on a loopback address.  It records each client's
// greeting and condition (un)registrations, pushes results for a condition to
// the connections that registered it (whole, in pieces of any size, or as
// crafted bytes), and can drop a connection in the middle of a frame, closed
// or reset.
//
// Runs on the thread that creates it (see SearchPeer).
#ifndef SIM_SEARCH_SEARCH_SERVER_SIM_H_
#define SIM_SEARCH_SEARCH_SERVER_SIM_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim_codec.h"
#include "search_peer.h"

namespace searchsim {

class SearchServerSim {
 public:
  SearchServerSim();

  // Listens on `address` at `port` (0 picks one); returns the port, 0 on
  // failure (error() says why).
  std::uint16_t Start(std::string_view address = "127.0.0.1", std::uint16_t port = 0);
  bool ok() const { return peer_.loopback().ok(); }
  std::uint16_t port() const { return peer_.loopback().port(); }
  std::string error() const { return peer_.loopback().error(); }
  // Pumps this thread's messages until `count` clients are connected.
  bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout) const {
    return peer_.loopback().WaitForClients(count, timeout);
  }

  // Sends a result for `code` to every connection that registered it, in
  // writes of `piece` bytes (0: one write) with `between` called after each.
  // Returns the number of connections it went to.
  int PushResult(std::int32_t code, const std::vector<ResultRecord>& records, std::size_t piece = 0,
                 const std::function<void()>& between = {});
  // Sends `bytes` as they are to every open connection.
  void PushBytes(const Bytes& bytes);
  // Sends the first `cut` bytes of `bytes` to every open connection, then
  // closes (or resets) each.
  void DropMidFrame(const Bytes& bytes, std::size_t cut, bool reset);

  const std::vector<std::string>& hellos() const { return hellos_; }
  // Every condition packet received, in order.
  const std::vector<Condition>& conditions() const { return conditions_; }
  // The codes that the newest connection has registered and not unregistered.
  std::set<std::int32_t> registered() const;
  int accepted() const { return static_cast<int>(peer_.loopback().accepted()); }
  std::vector<int> connections() const { return peer_.loopback().connections(); }

 private:
  void OnFrame(int connection, const Bytes& frame);

  std::vector<std::string> hellos_;
  std::vector<Condition> conditions_;
  std::map<int, std::set<std::int32_t>> registered_;  // by connection
  SearchPeer peer_;
};

}  // namespace searchsim

#endif  // SIM_SEARCH_SEARCH_SERVER_SIM_H_
