/*
 * Encoders build a body with Writer and hand it to EncodeFrame, which puts the header and end
 * bytes around it. In the other direction TakeFrame cuts one frame off the received bytes, and the
 * Read functions check its type and exact size before picking fields at fixed offsets. That order
 * matters, because ReadInt and ReadField do no bounds checks of their own.
 */
#include "sim_codec.h"

#include <algorithm>

namespace searchsim {

namespace {

constexpr std::size_t kHeader = 16;
// A longer declared total is refused as soon as the header is in, instead of waiting for bytes
// that may never come. The encoders do not apply this limit.
constexpr std::size_t kMaxFrame = 8192;

// Appends little-endian integers and fixed text fields.
class Writer {
 public:
  // Low byte first: 11230 is 0x2BDE, so width 2 appends DE 2B. `width` may be at most 8, the bytes
  // in the value.
  Writer& Int(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  // Text longer than `width` is cut, and text that fills it gets no terminator.
  Writer& Field(std::string_view text, std::size_t width, char fill = '\0') {
    for (std::size_t i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : fill));
    return *this;
  }
  Writer& Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

std::uint64_t ReadInt(const Bytes& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// Without a NUL, find gives npos and the whole width is kept.
std::string ReadField(const Bytes& bytes, std::size_t at, std::size_t width) {
  std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + width));
  return text.substr(0, text.find('\0'));
}

bool IsFrameOf(const Bytes& frame, std::uint16_t type, std::size_t size) {
  return frame.size() == size && FrameType(frame) == type;
}

}  // namespace

Bytes EncodeFrame(std::uint16_t type, const Bytes& body, std::optional<std::uint32_t> declared_total) {
  // A 22-byte body gives 16 + 22 + 3 = 41. A declared total changes the header field alone, never
  // the bytes that follow.
  const auto total = static_cast<std::uint32_t>(kHeader + body.size() + 3);
  return Writer()
      .Int(type, 2)
      .Int(kHeader, 2)
      .Int(declared_total.value_or(total), 4)
      .Int(0, 8)
      .Raw(body)
      .Raw({0xFF, 0x0D, 0x0A})
      .Take();
}

Bytes EncodeRedirect(std::string_view host, std::int32_t port, std::size_t size) {
  // Bytes before the host and after the port carry nothing the client reads.
  Bytes body(std::max<std::size_t>(size, 1235) - kHeader - 3, 0x20);
  const Bytes fields = Writer().Field(host, 32).Int(static_cast<std::uint32_t>(port), 4).Take();
  std::copy(fields.begin(), fields.end(), body.begin() + (1196 - kHeader));
  return EncodeFrame(packet_type::kRedirect, body);
}

Bytes EncodeRecord(const ResultRecord& record) {
  return Writer().Field(record.stock, 9, ' ').Int(static_cast<std::uint8_t>(record.market), 1).Int(record.price, 4).Take();
}

Bytes EncodeResult(std::int32_t code, const std::vector<ResultRecord>& records,
                   std::optional<std::int32_t> declared_count) {
  Writer body;
  body.Int(static_cast<std::uint32_t>(code), 4)
      .Int(static_cast<std::uint32_t>(declared_count.value_or(static_cast<std::int32_t>(records.size()))), 4);
  for (const auto& record : records) body.Raw(EncodeRecord(record));
  return EncodeFrame(packet_type::kResult, body.Take());
}

std::optional<Bytes> TakeFrame(Bytes& pending, bool& malformed) {
  malformed = false;
  if (pending.size() < kHeader) return std::nullopt;
  const std::size_t total = ReadInt(pending, 4, 4);
  // The header is judged before the frame is complete. On failure `pending` is left as it was, so
  // the caller has to discard it.
  if (ReadInt(pending, 2, 2) != kHeader || total < kHeader + 3 || total > kMaxFrame) {
    malformed = true;
    return std::nullopt;
  }
  if (pending.size() < total) return std::nullopt;
  Bytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
  // Wrong end bytes set the flag although the frame has been removed and is returned, so callers
  // must look at `malformed` first. The minimum total of 19 keeps end() - 3 inside the frame.
  if (!std::equal(frame.end() - 3, frame.end(), Bytes{0xFF, 0x0D, 0x0A}.begin())) malformed = true;
  return frame;
}

std::uint16_t FrameType(const Bytes& frame) { return static_cast<std::uint16_t>(ReadInt(frame, 0, 2)); }

std::optional<Login> ReadLogin(const Bytes& frame) {
  if (!IsFrameOf(frame, packet_type::kLogin, 88)) return std::nullopt;
  return Login{ReadField(frame, 16, 32), ReadField(frame, 48, 32), static_cast<int>(ReadInt(frame, 80, 2))};
}

std::optional<std::string> ReadHello(const Bytes& frame) {
  if (!IsFrameOf(frame, packet_type::kHello, 96)) return std::nullopt;
  return ReadField(frame, 16, 32);
}

std::optional<Condition> ReadCondition(const Bytes& frame) {
  // 28 is the 16-byte header, a 9-byte body and 3 end bytes. Bytes 16 to 19 are not looked at, and
  // the kind is passed on unchecked.
  if (!IsFrameOf(frame, packet_type::kCondition, 28)) return std::nullopt;
  return Condition{static_cast<std::int32_t>(ReadInt(frame, 20, 4)), frame[24]};
}

}  // namespace searchsim
