/*
 * Client frames are told apart by their type and size: greetings and condition requests are
 * logged, and requests also edit a set of codes kept per connection. PushResult reads those sets
 * to choose its receivers, while PushBytes and DropMidFrame ignore them. Sets of ended connections
 * stay in the map, but lookups start from the open connections.
 */
#include "search_server_sim.h"

namespace searchsim {

SearchServerSim::SearchServerSim()
    : peer_([this](int connection, const Bytes& frame) { OnFrame(connection, frame); }, {}) {}

std::uint16_t SearchServerSim::Start(std::string_view address, std::uint16_t port) {
  return peer_.loopback().Listen(port, address) ? peer_.loopback().port() : 0;
}

void SearchServerSim::OnFrame(int connection, const Bytes& frame) {
  if (const auto hello = ReadHello(frame)) {
    hellos_.push_back(*hello);
  } else if (const auto condition = ReadCondition(frame)) {
    conditions_.push_back(*condition);
    // Being a set, it holds a code registered twice once, so one unregister removes it.
    // Unregistering an unknown code changes nothing.
    if (condition->kind == 1) registered_[connection].insert(condition->code);
    if (condition->kind == 2) registered_[connection].erase(condition->code);
  }
}

int SearchServerSim::PushResult(std::int32_t code, const std::vector<ResultRecord>& records, std::size_t piece,
                                const std::function<void()>& between) {
  const Bytes frame = EncodeResult(code, records);
  int sent = 0;
  for (int connection : peer_.loopback().connections()) {
    if (!registered_[connection].contains(code)) continue;
    // SendInPieces steps by `piece`, so 0 has to become the full frame size before the call.
    peer_.SendInPieces(connection, frame, piece == 0 ? frame.size() : piece, between);
    ++sent;
  }
  return sent;
}

void SearchServerSim::PushBytes(const Bytes& bytes) { peer_.loopback().SendToAll(bytes); }

void SearchServerSim::DropMidFrame(const Bytes& bytes, std::size_t cut, bool reset) {
  // A `cut` beyond the end is clamped, which sends all the bytes before the close.
  const Bytes half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(cut, bytes.size())));
  for (int connection : peer_.loopback().connections()) {
    peer_.loopback().Send(connection, half);
    peer_.loopback().Close(connection, reset);
  }
}

std::set<std::int32_t> SearchServerSim::registered() const {
  const auto connections = peer_.loopback().connections();
  if (connections.empty()) return {};
  // Looked up with find because [] would insert, which a const method cannot do; a connection
  // without requests gives an empty set.
  const auto it = registered_.find(connections.back());
  return it == registered_.end() ? std::set<std::int32_t>{} : it->second;
}

}  // namespace searchsim
