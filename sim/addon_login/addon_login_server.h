// The chart add-on's login server, simulated on a loopback address on a
// thread of its own (the login form's socket blocks its caller).
//
// It answers the patch request with a patch reply and each login request
// with a login reply whose result code comes from `results` in turn (the
// last one repeats); a forced login gets `force_result`.  Replies go out in
// writes of `piece` bytes (0: whole).  Requests may arrive split or several
// at once; an unknown request code ends the connection.  A login reply may
// be cut short (login_reply_cut) to play a server that fails halfway, be
// followed by a trailer in the same write, or trickle out one byte at a time.
// What was asked is kept for the test to read.
#ifndef SIM_ADDON_LOGIN_SERVER_H_
#define SIM_ADDON_LOGIN_SERVER_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim_common/loopback_peer.h"

namespace addon_login_sim {

struct ServerOptions {
  std::vector<std::int32_t> results{0};
  std::int32_t force_result = 0;
  std::size_t piece = 0;
  // Only this many bytes of each login reply go out (0: all), and then the
  // connection is closed when `close_after_cut`, else left open.
  std::size_t login_reply_cut = 0;
  bool close_after_cut = false;
  // Bytes sent right behind every reply, in the same write.
  std::string reply_trailer;
  // When above 0, each reply goes out one byte every this many ms of
  // winport's clock, the first at once.
  std::int64_t trickle_ms = 0;
  // When set, the 16 bytes of each server entry's second text, as they are
  // (no terminator is added).
  std::optional<std::string> raw_server_text;
  std::string message = "login message";
  std::string token = "SESSION-0001";
  std::string patch_text = "PATCH-2026";
  std::int32_t patch_number = 77;
  std::int32_t server_date = 20261218;
  std::string udp_server = "127.0.0.1";
  std::int32_t udp_port = 50600;
};

struct ReceivedRequest {
  std::int16_t code = 0;
  std::string bytes;
  std::string text;             // the user ID, or the forced login's token
  std::int16_t connect_type = 0;
  std::int16_t branch = 0;
};

class AddonLoginServer {
 public:
  explicit AddonLoginServer(ServerOptions options);

  // On 127.0.0.1; 0 picks a free port.  Returns ok(); error() says why not.
  bool Listen(std::uint16_t port = 0) { return peer_.Listen(port); }
  void StopListening() { peer_.StopListening(); }
  bool ok() const { return peer_.ok(); }
  std::uint16_t port() const { return peer_.port(); }
  std::string error() const { return peer_.error(); }
  bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout) const {
    return peer_.WaitForClients(count, timeout);
  }

  std::vector<ReceivedRequest> requests() const;

  // The reply bytes the server sends, for tests and the fuzz corpus.
  static std::string PatchReply(const ServerOptions& options);
  static std::string LoginReply(const ServerOptions& options, std::int32_t result);

 private:
  void OnReceive(int connection, std::span<const std::uint8_t> bytes);
  // Sends byte `at` of `reply` and the rest after it, one per trickle_ms.
  void Trickle(int connection, std::shared_ptr<const std::string> reply, std::size_t at);

  const ServerOptions options_;
  mutable std::mutex mutex_;
  std::map<int, std::string> pending_;  // home thread only
  std::size_t logins_ = 0;              // home thread only
  std::vector<ReceivedRequest> requests_;
  sim_common::LoopbackPeer peer_;  // last: stops its thread before the rest goes
};

}  // namespace addon_login_sim

#endif  // SIM_ADDON_LOGIN_SERVER_H_
