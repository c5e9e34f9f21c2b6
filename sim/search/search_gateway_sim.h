// A simulated search gateway on a loopback address.  It takes the client's
// login and answers as a test asks: with a redirect to a search server (the
// normal flow), with crafted redirect bytes, by closing or resetting the
// connection, or not at all.  It can also reset every connection as soon as
// it is accepted, or stop listening, so the client's connections fail.
//
// Runs on the thread that creates it (see SearchPeer).
#ifndef SIM_SEARCH_SEARCH_GATEWAY_SIM_H_
#define SIM_SEARCH_SEARCH_GATEWAY_SIM_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim_codec.h"
#include "search_peer.h"

namespace searchsim {

enum class LoginAnswer { kRedirect, kClose, kReset, kSilence };

class SearchGatewaySim {
 public:
  SearchGatewaySim();

  // Listens on `address` at `port` (0 picks one); returns the port, 0 on
  // failure (error() says why).
  std::uint16_t Start(std::string_view address = "127.0.0.1", std::uint16_t port = 0);
  void StopListening() { peer_.loopback().StopListening(); }
  bool ok() const { return peer_.loopback().ok(); }
  std::uint16_t port() const { return peer_.loopback().port(); }
  std::string error() const { return peer_.loopback().error(); }
  // Pumps this thread's messages until `count` clients are connected.
  bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout) const {
    return peer_.loopback().WaitForClients(count, timeout);
  }

  void set_answer(LoginAnswer answer) { answer_ = answer; }
  // The server that redirects name.
  void set_redirect(std::string_view host, std::int32_t port) { redirect_ = EncodeRedirect(host, port); }
  // Exact bytes to answer a login with, in place of a well-formed redirect.
  void set_redirect_bytes(Bytes bytes) { redirect_ = std::move(bytes); }
  void set_reset_on_accept(bool on) { reset_on_accept_ = on; }

  const std::vector<Login>& logins() const { return logins_; }
  // Frames other than logins, by type, in arrival order.
  const std::vector<std::uint16_t>& other_frames() const { return other_frames_; }
  int accepted() const { return static_cast<int>(peer_.loopback().accepted()); }

 private:
  void OnFrame(int connection, const Bytes& frame);

  LoginAnswer answer_ = LoginAnswer::kRedirect;
  Bytes redirect_;
  bool reset_on_accept_ = false;
  std::vector<Login> logins_;
  std::vector<std::uint16_t> other_frames_;
  SearchPeer peer_;
};

}  // namespace searchsim

#endif  // SIM_SEARCH_SEARCH_GATEWAY_SIM_H_
