// Feeds arbitrary bytes to the login form's reply readers: a reply is read
// only from its whole stored size under its own code, and no text runs past
// its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "login_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const winport::ByteView bytes(data, size);
  const std::int16_t code = static_cast<std::int16_t>(winport::little_endian::Load16(bytes, 0));
  if (const auto reply = signgate::ReadLoginReply(bytes)) {
    if (size < signgate::kLoginReplySize || code != signgate::PT_LOGIN_REPLY) std::abort();
    if (reply->message.size() > 1024 || reply->token.size() > 32 || reply->text1096.size() > 32) std::abort();
    for (const signgate::ServerEntry& entry : reply->servers) {
      if (entry.first.size() > 16 || entry.second.size() > 16) std::abort();
    }
    for (std::size_t i = signgate::kLoginReplySize; i < reply->bytes.size(); ++i) {
      if (reply->bytes[i] != 0) std::abort();
    }
  } else if (size >= signgate::kLoginReplySize && code == signgate::PT_LOGIN_REPLY) {
    std::abort();
  }
  if (const auto patch = signgate::ReadPatchReply(bytes)) {
    if (size < signgate::kPatchReplySize || code != signgate::PT_PATCH_REPLY || patch->text.size() > 16) std::abort();
  }
  return 0;
}
