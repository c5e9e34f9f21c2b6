#include "terminal/commgate/trading_frame.h"

namespace terminal {
namespace {

constexpr char kMagic0 = 'Q';
constexpr char kMagic1 = 'T';
constexpr std::size_t kTrCodeSize = 8;

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void Fixed(std::string_view text, std::size_t width) {
    std::string field(width, '\0');
    field.replace(0, std::min(width, text.size()), text.substr(0, width));
    out_ += field;
  }
  void Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    out_ += text;
  }
  void Texts(const std::vector<std::string>& texts) {
    U32(static_cast<std::uint32_t>(texts.size()));
    for (const std::string& t : texts) Text(t);
  }
  void Rows(const TextRows& rows) {
    U32(static_cast<std::uint32_t>(rows.size()));
    for (const auto& row : rows) Texts(row);
  }
  std::string Frame(FrameKind kind) const {
    Writer header;
    header.U8(static_cast<std::uint8_t>(kMagic0));
    header.U8(static_cast<std::uint8_t>(kMagic1));
    header.U8(static_cast<std::uint8_t>(kind));
    header.U8(0);
    header.U32(static_cast<std::uint32_t>(out_.size()));
    return header.out_ + out_;
  }

 private:
  std::string out_;
};

// Reads fields off the front of a body; every read checks the bytes left, and
// the first failed read makes every later one fail too.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && rest_.empty(); }

  std::uint8_t U8() {
    if (!Need(1)) return 0;
    const auto v = static_cast<std::uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(rest_[i])) << (8 * i);
    rest_.remove_prefix(4);
    return v;
  }
  std::string Fixed(std::size_t width) {
    if (!Need(width)) return {};
    std::string_view field = rest_.substr(0, width);
    rest_.remove_prefix(width);
    return std::string(field.substr(0, field.find('\0')));
  }
  std::string Text() {
    const std::uint32_t size = U32();
    if (!Need(size)) return {};
    std::string text(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return text;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    const std::uint32_t count = Count(4);
    for (std::uint32_t i = 0; ok_ && i < count; ++i) texts.push_back(Text());
    return texts;
  }
  TextRows Rows() {
    TextRows rows;
    const std::uint32_t count = Count(4);
    for (std::uint32_t i = 0; ok_ && i < count; ++i) rows.push_back(Texts());
    return rows;
  }

 private:
  bool Need(std::size_t n) {
    if (ok_ && rest_.size() < n) ok_ = false;
    return ok_;
  }
  // A count whose elements (each at least `min_element` bytes) cannot fit in
  // the bytes left is refused before anything is reserved for it.
  std::uint32_t Count(std::size_t min_element) {
    const std::uint32_t count = U32();
    if (ok_ && count > rest_.size() / min_element) ok_ = false;
    return ok_ ? count : 0;
  }

  std::string_view rest_;
  bool ok_ = true;
};

template <typename T>
std::optional<T> Finish(const Reader& reader, T value) {
  if (!reader.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace

std::string EncodeFrame(const TrRequestFrame& request) {
  Writer w;
  w.U32(request.request_id);
  w.U8(static_cast<std::uint8_t>(request.request_type));
  w.U8(request.option1);
  w.U8(request.option2);
  w.U8(request.option3);
  w.U8(request.window_id);
  w.U8(request.request_kind);
  w.Fixed(request.tr_code, kTrCodeSize);
  w.Texts(request.texts);
  w.Text(request.body);
  return w.Frame(FrameKind::kRequest);
}

std::string EncodeFrame(const TrReplyFrame& reply) {
  Writer w;
  w.U32(reply.request_id);
  w.U8(reply.request_kind);
  w.Fixed(reply.tr_code, kTrCodeSize);
  w.U8(reply.refused ? 1 : 0);
  w.Text(reply.message_code);
  w.Text(reply.message);
  w.Rows(reply.rows);
  return w.Frame(FrameKind::kReply);
}

std::string EncodeFrame(const RealPushFrame& push) {
  Writer w;
  w.U8(push.real_type);
  w.U8(push.record_kind);
  w.Text(push.key);
  w.Rows(push.blocks);
  return w.Frame(FrameKind::kRealPush);
}

FrameStatus PeekFrame(std::string_view buffer, FrameView* frame) {
  const std::size_t seen = std::min(buffer.size(), kFrameHeaderSize);
  if (seen >= 1 && buffer[0] != kMagic0) return FrameStatus::kInvalid;
  if (seen >= 2 && buffer[1] != kMagic1) return FrameStatus::kInvalid;
  if (seen >= 3) {
    const auto kind = static_cast<std::uint8_t>(buffer[2]);
    if (kind < static_cast<std::uint8_t>(FrameKind::kRequest) || kind > static_cast<std::uint8_t>(FrameKind::kRealPush)) {
      return FrameStatus::kInvalid;
    }
  }
  if (seen < kFrameHeaderSize) return FrameStatus::kNeedMore;
  Reader header(buffer.substr(4, 4));
  const std::uint32_t body_size = header.U32();
  if (body_size > kMaxFrameBody) return FrameStatus::kInvalid;
  if (buffer.size() - kFrameHeaderSize < body_size) return FrameStatus::kNeedMore;
  frame->kind = static_cast<FrameKind>(static_cast<std::uint8_t>(buffer[2]));
  frame->body = buffer.substr(kFrameHeaderSize, body_size);
  frame->frame_size = kFrameHeaderSize + body_size;
  return FrameStatus::kComplete;
}

std::optional<TrRequestFrame> DecodeRequestBody(std::string_view body) {
  Reader r(body);
  TrRequestFrame request;
  request.request_id = r.U32();
  request.request_type = static_cast<char>(r.U8());
  request.option1 = r.U8();
  request.option2 = r.U8();
  request.option3 = r.U8();
  request.window_id = r.U8();
  request.request_kind = r.U8();
  request.tr_code = r.Fixed(kTrCodeSize);
  request.texts = r.Texts();
  request.body = r.Text();
  return Finish(r, std::move(request));
}

std::optional<TrReplyFrame> DecodeReplyBody(std::string_view body) {
  Reader r(body);
  TrReplyFrame reply;
  reply.request_id = r.U32();
  reply.request_kind = r.U8();
  reply.tr_code = r.Fixed(kTrCodeSize);
  reply.refused = r.U8() != 0;
  reply.message_code = r.Text();
  reply.message = r.Text();
  reply.rows = r.Rows();
  return Finish(r, std::move(reply));
}

std::optional<RealPushFrame> DecodeRealPushBody(std::string_view body) {
  Reader r(body);
  RealPushFrame push;
  push.real_type = r.U8();
  push.record_kind = r.U8();
  push.key = r.Text();
  push.blocks = r.Rows();
  return Finish(r, std::move(push));
}

}  // namespace terminal
