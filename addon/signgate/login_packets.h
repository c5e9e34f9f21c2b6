// The add-on login server's packets: the three requests the login form sends
// and the two replies it reads (little-endian; every request ends FF 0D 0A;
// a reply is known by its first int16).  A reply is stored with a fixed size
// and read only once that many bytes have arrived.
#ifndef SIGNGATE_LOGIN_PACKETS_H_
#define SIGNGATE_LOGIN_PACKETS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "winport/base/bytes.h"

namespace signgate {

enum LoginPacketCode : std::int16_t {
  PT_PATCH_REQ = 131,
  PT_PATCH_REPLY = 132,
  PT_LOGIN_REQ = 133,
  PT_LOGIN_REPLY = 134,
  PT_FORCE_LOGIN = 5003,
};

inline constexpr std::size_t kPatchReplySize = 49;
inline constexpr std::size_t kLoginReplySize = 1385;
// The widest user ID the login request carries (with its zero).
inline constexpr std::size_t kUserIdWidth = 64;

// The bytes a reply of `code` is stored with; 0 for any other code.
std::size_t StoredReplySize(std::int16_t code);

std::string PatchRequest();
// The user ID is cut to its field, zero-terminated.
std::string LoginRequest(std::string_view user_id, std::int16_t connect_type, bool branch);
std::string ForceLoginRequest(std::string_view token, std::int16_t connect_type, bool branch);

struct PatchReply {
  std::array<unsigned char, 52> bytes{};  // the stored bytes, the rest zero
  std::string text;                       // offset 4, 16 bytes
  std::int32_t number = 0;                // offset 20
};

struct ServerEntry {
  std::string first;   // 16 bytes
  std::string second;  // 16 bytes
  std::int32_t number = 0;
};

struct LoginReply {
  std::array<unsigned char, 1388> bytes{};  // the stored bytes, the rest zero
  std::int32_t result = 0;                  // 0: accepted
  std::string message;
  std::string token;  // sent back in a forced login
  std::string text1096;
  std::string text1128;
  std::int32_t server_date = 0;
  std::int32_t value1164 = 0;
  std::int32_t value1168 = 0;
  std::int32_t value1188 = 0;
  std::int32_t value1192 = 0;
  std::int32_t value1196 = 0;
  std::array<std::int8_t, 3> flags{};
  std::array<ServerEntry, 5> servers;
};

namespace login_reply {
inline constexpr winport::Field kServers{1204, 180};
inline constexpr std::size_t kServerEntrySize = 36;
}  // namespace login_reply

// A reply read from its stored bytes; nothing when fewer arrived or the
// first int16 is another code.
std::optional<PatchReply> ReadPatchReply(winport::ByteView bytes);
std::optional<LoginReply> ReadLoginReply(winport::ByteView bytes);

}  // namespace signgate

#endif  // SIGNGATE_LOGIN_PACKETS_H_
