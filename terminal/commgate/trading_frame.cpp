/*
 * Converts requests, replies and real-time pushes to bytes and back. The encoders build the body
 * first, because Frame puts its size into the header. On the receiving side PeekFrame finds a
 * whole frame at the front of a buffer, and the caller picks the decoder by its kind. Fields carry
 * no tags, so each decoder must read them in exactly the order and widths its encoder writes.
 */
#include "terminal/commgate/trading_frame.h"

#include "winport/base/bytes.h"

namespace terminal {
namespace {

constexpr char kMagic0 = 'Q';
constexpr char kMagic1 = 'T';
constexpr std::size_t kTrCodeSize = 8;

// The protocol's compound fields over winport's writer and reader: a text is
// a 32-bit length and its bytes, a list a 32-bit count and its elements.
void PutText(winport::ByteWriter& w, std::string_view text) {
  // "abc" goes out as 03 00 00 00 61 62 63; an empty text is the four zero bytes of its length.
  w.U32LE(static_cast<std::uint32_t>(text.size()));
  w.Bytes(text);
}

void PutTexts(winport::ByteWriter& w, const std::vector<std::string>& texts) {
  w.U32LE(static_cast<std::uint32_t>(texts.size()));
  for (const std::string& t : texts) PutText(w, t);
}

void PutRows(winport::ByteWriter& w, const TextRows& rows) {
  w.U32LE(static_cast<std::uint32_t>(rows.size()));
  for (const auto& row : rows) PutTexts(w, row);
}

// The code has a fixed width of eight bytes, so no length goes in front of it.
void PutTrCode(winport::ByteWriter& w, std::string_view tr_code) { w.Text(tr_code, kTrCodeSize, '\0'); }

std::string Frame(FrameKind kind, const winport::ByteWriter& body) {
  winport::ByteWriter frame;
  frame.U8(static_cast<std::uint8_t>(kMagic0));
  frame.U8(static_cast<std::uint8_t>(kMagic1));
  frame.U8(static_cast<std::uint8_t>(kind));
  // PeekFrame does not look at this fourth byte; it brings the size to offset 4.
  frame.U8(0);
  frame.U32LE(static_cast<std::uint32_t>(body.size()));
  frame.Bytes(body.bytes());
  return std::move(frame).bytes();
}

std::string GetText(winport::ByteReader& r) {
  const std::uint32_t size = r.U32LE();
  return std::string(r.Bytes(size));
}

// A count whose elements (each at least `min_element` bytes) cannot fit in
// the bytes left is refused before anything is reserved for it.
std::uint32_t GetCount(winport::ByteReader& r, std::size_t min_element) {
  const std::uint32_t count = r.U32LE();
  // With 20 bytes left and elements of at least 4, a count of 5 passes and 6 fails. Dividing the
  // bytes left avoids the overflow that multiplying the count could bring. After a failure the
  // count is 0, so the callers' loops do not run.
  if (count > r.left() / min_element) r.Fail();
  return r.ok() ? count : 0;
}

std::vector<std::string> GetTexts(winport::ByteReader& r) {
  std::vector<std::string> texts;
  // Four bytes is the smallest text: the length of an empty one.
  const std::uint32_t count = GetCount(r, 4);
  for (std::uint32_t i = 0; r.ok() && i < count; ++i) texts.push_back(GetText(r));
  return texts;
}

TextRows GetRows(winport::ByteReader& r) {
  TextRows rows;
  // Four bytes is the smallest row: a count of zero texts.
  const std::uint32_t count = GetCount(r, 4);
  for (std::uint32_t i = 0; r.ok() && i < count; ++i) rows.push_back(GetTexts(r));
  return rows;
}

std::string GetTrCode(winport::ByteReader& r) { return std::string(r.Text(kTrCodeSize)); }

template <typename T>
std::optional<T> Finish(const winport::ByteReader& reader, T value) {
  // The body has to be used up exactly; bytes left over after the last field refuse the whole
  // frame.
  if (!reader.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace

std::string EncodeFrame(const TrRequestFrame& request) {
  winport::ByteWriter w;
  w.U32LE(request.request_id);
  w.U8(static_cast<std::uint8_t>(request.request_type));
  w.U8(request.option1);
  w.U8(request.option2);
  w.U8(request.option3);
  w.U8(request.window_id);
  w.U8(request.request_kind);
  PutTrCode(w, request.tr_code);
  PutTexts(w, request.texts);
  PutText(w, request.body);
  return Frame(FrameKind::kRequest, w);
}

std::string EncodeFrame(const TrReplyFrame& reply) {
  winport::ByteWriter w;
  w.U32LE(reply.request_id);
  w.U8(reply.request_kind);
  PutTrCode(w, reply.tr_code);
  w.U8(reply.refused ? 1 : 0);
  PutText(w, reply.message_code);
  PutText(w, reply.message);
  PutRows(w, reply.rows);
  return Frame(FrameKind::kReply, w);
}

std::string EncodeFrame(const RealPushFrame& push) {
  winport::ByteWriter w;
  w.U8(push.real_type);
  w.U8(push.record_kind);
  PutText(w, push.key);
  PutRows(w, push.blocks);
  return Frame(FrameKind::kRealPush, w);
}

FrameStatus PeekFrame(std::string_view buffer, FrameView* frame) {
  // Each header byte is checked as soon as it is there, so a wrong first byte is refused without
  // waiting for the rest. `frame` is filled only for kComplete.
  const std::size_t seen = std::min(buffer.size(), kFrameHeaderSize);
  if (seen >= 1 && buffer[0] != kMagic0) return FrameStatus::kInvalid;
  if (seen >= 2 && buffer[1] != kMagic1) return FrameStatus::kInvalid;
  if (seen >= 3) {
    const auto kind = static_cast<std::uint8_t>(buffer[2]);
    // The range check relies on the kinds having consecutive values from kRequest to kRealPush.
    if (kind < static_cast<std::uint8_t>(FrameKind::kRequest) || kind > static_cast<std::uint8_t>(FrameKind::kRealPush)) {
      return FrameStatus::kInvalid;
    }
  }
  if (seen < kFrameHeaderSize) return FrameStatus::kNeedMore;
  const std::uint32_t body_size = winport::little_endian::Load32(buffer, 4);
  // Checked before waiting for the body, so an oversized frame is refused at its header instead of
  // being gathered in memory.
  if (body_size > kMaxFrameBody) return FrameStatus::kInvalid;
  // The subtraction cannot wrap, as a full header is present. For a body of 10 bytes after the 8
  // of the header, 17 bytes need more and 18 are complete.
  if (buffer.size() - kFrameHeaderSize < body_size) return FrameStatus::kNeedMore;
  frame->kind = static_cast<FrameKind>(static_cast<std::uint8_t>(buffer[2]));
  // A view into `buffer`, valid only until the caller changes it; decode before erasing the frame.
  frame->body = buffer.substr(kFrameHeaderSize, body_size);
  frame->frame_size = kFrameHeaderSize + body_size;
  return FrameStatus::kComplete;
}

std::optional<TrRequestFrame> DecodeRequestBody(std::string_view body) {
  winport::ByteReader r(body);
  TrRequestFrame request;
  request.request_id = r.U32LE();
  request.request_type = static_cast<char>(r.U8());
  request.option1 = r.U8();
  request.option2 = r.U8();
  request.option3 = r.U8();
  request.window_id = r.U8();
  request.request_kind = r.U8();
  request.tr_code = GetTrCode(r);
  request.texts = GetTexts(r);
  request.body = GetText(r);
  return Finish(r, std::move(request));
}

std::optional<TrReplyFrame> DecodeReplyBody(std::string_view body) {
  winport::ByteReader r(body);
  TrReplyFrame reply;
  reply.request_id = r.U32LE();
  reply.request_kind = r.U8();
  reply.tr_code = GetTrCode(r);
  // Any non-zero byte reads as refused, though the encoder writes only 1 or 0.
  reply.refused = r.U8() != 0;
  reply.message_code = GetText(r);
  reply.message = GetText(r);
  reply.rows = GetRows(r);
  return Finish(r, std::move(reply));
}

std::optional<RealPushFrame> DecodeRealPushBody(std::string_view body) {
  winport::ByteReader r(body);
  RealPushFrame push;
  push.real_type = r.U8();
  push.record_kind = r.U8();
  push.key = GetText(r);
  // Blocks use the same nested lists as a reply's rows, so GetRows reads both.
  push.blocks = GetRows(r);
  return Finish(r, std::move(push));
}

}  // namespace terminal
