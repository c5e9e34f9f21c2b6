/*
 * Plays a login server over a LoopbackPeer: received bytes gather per connection in pending_, and
 * OnReceive takes whole requests off the front, builds a reply from the options, records the
 * request and sends the reply directly or through Trickle. This runs on the peer's own thread,
 * which is why pending_ and logins_ have no lock. requests_ is also read by the test's thread, so
 * mutex_ guards it. PatchReply and LoginReply depend on their arguments alone, so a test can build
 * the bytes it expects.
 */
#include "addon_login_server.h"

#include <algorithm>
#include <string>
#include <utility>

#include "winport/base/bytes.h"

namespace addon_login_sim {

namespace {

constexpr std::int16_t kPatchRequest = 131;
constexpr std::int16_t kPatchReply = 132;
constexpr std::int16_t kLoginRequest = 133;
constexpr std::int16_t kLoginReply = 134;
constexpr std::int16_t kForceLogin = 5003;
constexpr std::size_t kPatchReplySize = 49;
constexpr std::size_t kLoginReplySize = 1385;

// The length follows from the code alone; 0 marks an unknown code.
std::size_t RequestSize(std::int16_t code) {
  switch (code) {
    case kPatchRequest: return 8;
    case kLoginRequest: return 76;
    case kForceLogin: return 68;
    default: return 0;
  }
}

void PutInt(std::string& bytes, std::size_t offset, std::int32_t value) {
  winport::little_endian::Store32(bytes, offset, static_cast<std::uint32_t>(value));
}

}  // namespace

AddonLoginServer::AddonLoginServer(ServerOptions options)
    : options_(std::move(options)),
      peer_({.on_accept = {},
             .on_receive = [this](int connection, std::span<const std::uint8_t> bytes) { OnReceive(connection, bytes); },
             .on_end = [this](int connection) { pending_.erase(connection); }},
            sim_common::Home::kOwnThread) {}

std::vector<ReceivedRequest> AddonLoginServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::string AddonLoginServer::PatchReply(const ServerOptions& options) {
  std::string bytes(kPatchReplySize, '\0');
  winport::little_endian::Store16(bytes, 0, static_cast<std::uint16_t>(kPatchReply));
  winport::PutText(bytes, {4, 15}, options.patch_text, '\0');
  PutInt(bytes, 20, options.patch_number);
  return bytes;
}

std::string AddonLoginServer::LoginReply(const ServerOptions& options, std::int32_t result) {
  std::string bytes(kLoginReplySize, '\0');
  winport::little_endian::Store16(bytes, 0, static_cast<std::uint16_t>(kLoginReply));
  PutInt(bytes, 4, result);
  winport::PutText(bytes, {8, 1023}, options.message, '\0');
  winport::PutText(bytes, {1032, 31}, options.token, '\0');
  winport::PutText(bytes, {1096, 31}, "BRANCH-SEOUL", '\0');
  winport::PutText(bytes, {1128, 31}, "GRADE-A", '\0');
  PutInt(bytes, 1160, options.server_date);
  // These numbers equal their own offsets, so a reader that takes one from the wrong place gets a
  // different value.
  PutInt(bytes, 1164, 1164);
  PutInt(bytes, 1168, 1168);
  PutInt(bytes, 1188, 1188);
  PutInt(bytes, 1192, 1192);
  PutInt(bytes, 1196, 1196);
  bytes[1200] = 1;
  bytes[1201] = static_cast<char>(-1);
  bytes[1202] = 0;
  // Entries are 36 bytes apart: the fifth, i = 4, starts at 1204 + 144 = 1348 and its port fills
  // 1380 to 1383, inside the 1385-byte reply. It alone takes its address and port from the
  // options.
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t at = 1204 + i * 36;
    const bool udp = i == 4;
    winport::PutText(bytes, {at, 15}, udp ? options.udp_server : "10.0.0." + std::to_string(i + 1), '\0');
    if (options.raw_server_text) {
      winport::PutBytes(bytes, {at + 16, 16}, *options.raw_server_text);
    } else {
      winport::PutText(bytes, {at + 16, 15}, "server-" + std::to_string(i + 1), '\0');
    }
    PutInt(bytes, at + 32, udp ? options.udp_port : 20000 + static_cast<std::int32_t>(i));
  }
  return bytes;
}

void AddonLoginServer::OnReceive(int connection, std::span<const std::uint8_t> bytes) {
  std::string& pending = pending_[connection];
  pending.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // One delivery may hold several requests or part of one: two bytes are enough to learn the code,
  // and a remainder shorter than its request waits in pending_ for the next call.
  while (pending.size() >= 2) {
    const auto code = static_cast<std::int16_t>(winport::little_endian::Load16(pending, 0));
    const std::size_t size = RequestSize(code);
    if (size == 0) {
      // Without a known length the start of the next request can't be found, so the connection is
      // dropped. The erase ends the life of `pending`, hence the return.
      pending_.erase(connection);
      peer_.Close(connection);
      return;
    }
    if (pending.size() < size) return;
    ReceivedRequest request{code, pending.substr(0, size), {}, 0, 0};
    pending.erase(0, size);
    const winport::ByteView view(request.bytes);
    std::string reply;
    if (code == kPatchRequest) {
      reply = PatchReply(options_);
    } else if (code == kLoginRequest) {
      request.text = std::string(winport::FieldText(view, {4, 64}));
      request.connect_type = static_cast<std::int16_t>(winport::little_endian::Load16(view, 68));
      request.branch = static_cast<std::int16_t>(winport::little_endian::Load16(view, 70));
      // logins_ counts across connections. With results {1001, 0}, turns 0, 1 and 2 give 1001, 0
      // and 0, because the index stops at size - 1; an empty list gives 0.
      const std::size_t turn = logins_++;
      const std::int32_t result =
          options_.results.empty() ? 0 : options_.results[std::min(turn, options_.results.size() - 1)];
      reply = LoginReply(options_, result);
      if (options_.login_reply_cut > 0) reply.resize(std::min(reply.size(), options_.login_reply_cut));
    } else {
      request.text = std::string(winport::FieldText(view, {12, 48}));
      request.connect_type = static_cast<std::int16_t>(winport::little_endian::Load16(view, 60));
      request.branch = static_cast<std::int16_t>(winport::little_endian::Load16(view, 62));
      reply = LoginReply(options_, options_.force_result);
    }
    {
      // Recorded before the reply is sent, so a client that has its reply finds the request in
      // requests().
      const std::lock_guard lock(mutex_);
      requests_.push_back(std::move(request));
    }
    reply += options_.reply_trailer;
    if (options_.trickle_ms > 0) {
      Trickle(connection, std::make_shared<const std::string>(std::move(reply)), 0);
    } else {
      peer_.Send(connection, reply, options_.piece);
    }
    if (code == kLoginRequest && options_.login_reply_cut > 0 && options_.close_after_cut) {
      pending_.erase(connection);
      peer_.Close(connection);
      return;
    }
  }
}

// The shared pointer held by the timer callback keeps the reply alive between bytes; the chain
// ends after the last byte or when Send returns false.
void AddonLoginServer::Trickle(int connection, std::shared_ptr<const std::string> reply, std::size_t at) {
  if (at >= reply->size() || !peer_.Send(connection, std::string_view(*reply).substr(at, 1))) return;
  peer_.After(options_.trickle_ms, [this, connection, reply, at] { Trickle(connection, reply, at + 1); });
}

}  // namespace addon_login_sim
