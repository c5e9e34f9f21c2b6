/*
 * Records what clients send and answers each login as the current settings say, with the peer's
 * callbacks for accepted connections and whole frames driving it all.
 */
#include "search_gateway_sim.h"

namespace searchsim {

SearchGatewaySim::SearchGatewaySim()
    : peer_([this](int connection, const Bytes& frame) { OnFrame(connection, frame); },
            [this](int connection) {
              // Read at each accept, so switching it affects later connections only.
              if (reset_on_accept_) peer_.loopback().Close(connection, true);
            }) {}

std::uint16_t SearchGatewaySim::Start(std::string_view address, std::uint16_t port) {
  return peer_.loopback().Listen(port, address) ? peer_.loopback().port() : 0;
}

void SearchGatewaySim::OnFrame(int connection, const Bytes& frame) {
  const auto login = ReadLogin(frame);
  // Frames that are no login are noted by type and left unanswered.
  if (!login) {
    other_frames_.push_back(FrameType(frame));
    return;
  }
  logins_.push_back(*login);
  switch (answer_) {
    case LoginAnswer::kRedirect:
      peer_.loopback().Send(connection, redirect_);
      break;
    case LoginAnswer::kClose:
      peer_.loopback().Close(connection);
      break;
    case LoginAnswer::kReset:
      peer_.loopback().Close(connection, true);
      break;
    case LoginAnswer::kSilence:
      break;
  }
}

}  // namespace searchsim
