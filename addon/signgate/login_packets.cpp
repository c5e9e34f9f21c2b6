/*
 * Lays out the login server's requests field by field and reads its replies back at fixed offsets.
 * The builders return finished bytes; the readers copy the raw reply into the struct first and
 * then take the fields from that copy, so the texts and numbers agree with the bytes kept beside
 * them. StoredReplySize tells the receive loop how much to gather before a reader can succeed.
 */
#include "login_packets.h"

#include <algorithm>
#include <utility>

namespace signgate {

namespace {

constexpr std::string_view kRequestEnd = "\xFF\r\n";

std::int32_t Int32At(winport::ByteView bytes, std::size_t offset) {
  return static_cast<std::int32_t>(winport::little_endian::Load32(bytes, offset));
}

// A text field of the reply, up to its zero.
std::string TextAt(winport::ByteView bytes, std::size_t offset, std::size_t width) {
  return std::string(winport::FieldText(bytes, {offset, width}));
}

// The request's text field: cut so a zero always ends it.
void PutZeroText(winport::ByteWriter& out, std::string_view text, std::size_t width) {
  // One byte of the field is held back for the zero: a 64-byte user ID goes out as its first 63
  // bytes. The width must be at least 1, or width - 1 would wrap.
  out.Text(text.substr(0, std::min(text.size(), width - 1)), width, '\0');
}

template <std::size_t N>
bool Store(winport::ByteView bytes, std::int16_t code, std::size_t size, std::array<unsigned char, N>& area) {
  // The size is tested first, so the code is read only from bytes that are there. The caller's
  // size must fit N, as 49 in 52 and 1385 in 1388 do; bytes past it are ignored.
  if (bytes.size() < size || static_cast<std::int16_t>(winport::little_endian::Load16(bytes, 0)) != code) return false;
  std::copy_n(bytes.data(), size, area.begin());
  return true;
}

}  // namespace

std::size_t StoredReplySize(std::int16_t code) {
  switch (code) {
    case PT_PATCH_REPLY: return kPatchReplySize;
    case PT_LOGIN_REPLY: return kLoginReplySize;
    // ReceiveReply takes 0 as a code it cannot wait for.
    default: return 0;
  }
}

std::string PatchRequest() {
  winport::ByteWriter out;
  out.U16LE(PT_PATCH_REQ);
  out.U16LE(0);
  out.U8(0);
  out.Bytes(kRequestEnd);
  return std::move(out).bytes();
}

std::string LoginRequest(std::string_view user_id, std::int16_t connect_type, bool branch) {
  winport::ByteWriter out;
  out.U16LE(PT_LOGIN_REQ);
  out.U16LE(0);
  PutZeroText(out, user_id, kUserIdWidth);
  out.U16LE(static_cast<std::uint16_t>(connect_type));
  out.U16LE(branch ? 1 : 0);
  out.U8(0);
  out.Bytes(kRequestEnd);
  return std::move(out).bytes();
}

std::string ForceLoginRequest(std::string_view token, std::int16_t connect_type, bool branch) {
  winport::ByteWriter out;
  out.U16LE(static_cast<std::uint16_t>(PT_FORCE_LOGIN));
  out.Text("", 10, '\0');
  PutZeroText(out, token, 48);
  out.U16LE(static_cast<std::uint16_t>(connect_type));
  out.U16LE(branch ? 1 : 0);
  out.U8('1');
  out.Bytes(kRequestEnd);
  return std::move(out).bytes();
}

std::optional<PatchReply> ReadPatchReply(winport::ByteView bytes) {
  PatchReply reply;
  if (!Store(bytes, PT_PATCH_REPLY, kPatchReplySize, reply.bytes)) return std::nullopt;
  const winport::ByteView stored(reply.bytes);
  reply.text = TextAt(stored, 4, 16);
  reply.number = Int32At(stored, 20);
  return reply;
}

std::optional<LoginReply> ReadLoginReply(winport::ByteView bytes) {
  LoginReply reply;
  if (!Store(bytes, PT_LOGIN_REPLY, kLoginReplySize, reply.bytes)) return std::nullopt;
  const winport::ByteView stored(reply.bytes);
  reply.result = Int32At(stored, 4);
  // 1024 bytes, from offset 8 up to the token at 1032.
  reply.message = TextAt(stored, 8, 1032 - 8);
  reply.token = TextAt(stored, 1032, 32);
  reply.text1096 = TextAt(stored, 1096, 32);
  reply.text1128 = TextAt(stored, 1128, 32);
  reply.server_date = Int32At(stored, 1160);
  reply.value1164 = Int32At(stored, 1164);
  reply.value1168 = Int32At(stored, 1168);
  reply.value1188 = Int32At(stored, 1188);
  reply.value1192 = Int32At(stored, 1192);
  reply.value1196 = Int32At(stored, 1196);
  for (std::size_t i = 0; i < reply.flags.size(); ++i) reply.flags[i] = static_cast<std::int8_t>(stored.at(1200 + i));
  for (std::size_t i = 0; i < reply.servers.size(); ++i) {
    // The last entry, i = 4, starts at 1204 + 4 * 36 = 1348 and ends at 1384, inside the 1385
    // stored bytes.
    const std::size_t at = login_reply::kServers.offset + i * login_reply::kServerEntrySize;
    reply.servers[i] = {TextAt(stored, at, 16), TextAt(stored, at + 16, 16), Int32At(stored, at + 32)};
  }
  return reply;
}

}  // namespace signgate
