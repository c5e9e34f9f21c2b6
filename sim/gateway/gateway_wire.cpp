/*
 * Turns packets and TR blocks into byte strings and back. On the way out, WriteTr's blocks are
 * joined into a packet's body and WritePacket puts the header in front. On the way in, a
 * PacketReader is fed raw bytes, Next is called until it yields nothing, and ReadTrs splits a
 * packet's body into blocks.
 */
#include "gateway_wire.h"

#include <cstdio>
#include <cstdlib>

namespace gateway_sim {

namespace {

// Pads but does not cut: 42 becomes "00042", so the value must lie in 0 to 99999 for the field to
// keep its width.
std::string FiveDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", value);
  return text;
}

// Parses "ddddd"; -1 when it is not five digits.
int ParseFiveDigits(const std::string& text, std::size_t at) {
  if (text.size() < at + 5) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 5; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string WritePacket(const WirePacket& packet, std::optional<int> announced_length) {
  std::string out;
  out += '\xFE';
  out += '\xFE';
  out += packet.type;
  out += packet.sub_type;
  out += static_cast<char>(packet.flags);
  // Built by count, because a literal of zeros would be taken as an empty C string.
  out += std::string(2, '\0');
  out += FiveDigits(announced_length.value_or(static_cast<int>(packet.body.size())));
  return out + packet.body;
}

std::string WriteTr(const WireTr& tr) {
  std::string out;
  out += tr.kind;
  out += static_cast<char>(tr.tr_flags);
  out += static_cast<char>(tr.reply_flags);
  out += '\0';
  out += static_cast<char>(tr.major);
  out += static_cast<char>(tr.minor);
  std::string code = tr.code.substr(0, 8);
  // "HELL0" goes out followed by three blanks, and ReadTrs hands codes back with that padding
  // still on.
  code.resize(8, ' ');
  out += code;
  out += std::string(12, ' ');
  out += '\0';
  out += std::string(4, '\0');
  out += FiveDigits(static_cast<int>(tr.data.size()));
  return out + tr.data;
}

void PacketReader::Feed(const std::string& bytes) {
  if (!broken_) pending_ += bytes;
}

// The header takes 12 bytes, with the length at offset 7. A bad mark or length breaks the reader
// for good, and Feed then drops what arrives.
std::optional<WirePacket> PacketReader::Next() {
  if (broken_ || pending_.size() < 12) return std::nullopt;
  // Where char is signed, 0xFE reads as -2, so the comparison needs the cast.
  if (static_cast<unsigned char>(pending_[0]) != 0xFE || static_cast<unsigned char>(pending_[1]) != 0xFE) {
    broken_ = true;
    return std::nullopt;
  }
  const int length = ParseFiveDigits(pending_, 7);
  if (length < 0) {
    broken_ = true;
    return std::nullopt;
  }
  if (pending_.size() < 12 + static_cast<std::size_t>(length)) return std::nullopt;
  WirePacket packet;
  packet.type = pending_[2];
  packet.sub_type = pending_[3];
  packet.flags = static_cast<std::uint8_t>(pending_[4]);
  packet.body = pending_.substr(12, static_cast<std::size_t>(length));
  pending_.erase(0, 12 + static_cast<std::size_t>(length));
  return packet;
}

std::vector<WireTr> ReadTrs(const std::string& body) {
  std::vector<WireTr> trs;
  std::size_t at = 0;
  // A block's header is 36 bytes, the last five being the data length at offset 31.
  while (at + 36 <= body.size()) {
    const int length = ParseFiveDigits(body, at + 31);
    if (length < 0 || at + 36 + static_cast<std::size_t>(length) > body.size()) break;
    WireTr tr;
    tr.kind = body[at];
    tr.tr_flags = static_cast<std::uint8_t>(body[at + 1]);
    tr.reply_flags = static_cast<std::uint8_t>(body[at + 2]);
    tr.major = static_cast<std::uint8_t>(body[at + 4]);
    tr.minor = static_cast<std::uint8_t>(body[at + 5]);
    tr.code = body.substr(at + 6, 8);
    tr.data = body.substr(at + 36, static_cast<std::size_t>(length));
    trs.push_back(tr);
    at += 36 + static_cast<std::size_t>(length);
  }
  return trs;
}

}  // namespace gateway_sim
