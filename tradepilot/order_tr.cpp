/*
 * Writes the order TR as fixed-width byte blocks and reads the reply block back. The encoders lay
 * their fields over a blanked header or record, so a byte that no field covers stays blank. One
 * header writer serves both the standalone header and the full body, which keeps the two layouts
 * the same. A ready-order record and a reply record both begin with a three-byte key, and the
 * functions share no state.
 */
#include "order_tr.h"

#include <algorithm>

#include "winport/base/text.h"

namespace tradepilot {

namespace {

using winport::Field;
using winport::PutDigits;
using winport::PutText;

// ORDER_TR_HEADER fields.
constexpr Field kHeaderUserId{10, 8};
constexpr Field kHeaderUserType{18, 1};
constexpr Field kHeaderZeros1{19, 3};
constexpr Field kHeaderMediaCode{22, 2};
constexpr Field kHeaderLocalIp{32, 15};
constexpr Field kHeaderPublicIp{47, 15};
constexpr Field kHeaderScreen{62, 4};
constexpr Field kHeaderZeros2{70, 3};
constexpr Field kHeaderF{129, 1};
constexpr Field kHeaderZero{154, 1};
constexpr Field kHeaderCount{250, 4};

// Order reply fields.
constexpr Field kReplyErrorFlag{165, 1};
constexpr Field kReplyCount{250, 4};
// The offsets from here on count from the start of one reply record, not of the reply block.
constexpr Field kReplyKey{0, 3};
constexpr Field kReplyOrderNumber{25, 7};
constexpr Field kReplyErrorCode{32, 4};
constexpr Field kReplyResultFlag{36, 2};
constexpr Field kReplyMessage{38, 80};

}  // namespace

std::string EncodeReadyOrder(const ReadyOrderFields& fields) {
  std::string record(kReadyOrderSize, ' ');
  PutDigits(record, ready_field::kKey, fields.key);
  PutText(record, ready_field::kAction, std::string_view(&fields.action, 1));
  PutText(record, ready_field::kAccount, fields.account);
  PutText(record, ready_field::kPassword, fields.password);
  PutText(record, ready_field::kCode, fields.code);
  PutText(record, ready_field::kPriceType, std::string_view(&fields.price_type, 1));
  PutDigits(record, ready_field::kPrice, fields.price_hundredths);
  PutDigits(record, ready_field::kQuantity, fields.quantity);
  PutText(record, ready_field::kMediaCode, fields.media_code);
  PutDigits(record, ready_field::kOriginalOrder, fields.original_order);
  return record;
}

std::string_view ReadyOrderField(std::string_view record, Field field) { return winport::FieldBytes(record, field); }

std::int64_t PriceTextToHundredths(std::string_view price) {
  std::string digits(price);
  // Nothing is scaled, so the text needs both decimals: "12.50" becomes "1250" and reads as 1250,
  // while "0" has no point to drop.
  std::erase(digits, '.');
  return winport::ToInt(digits);
}

namespace {

// The header's fields written over `header`, kOrderHeaderSize blanks.
void PutOrderTrHeader(winport::MutableByteView header, const OrderTrHeaderFields& fields, int record_count) {
  PutText(header, kHeaderUserId, fields.user_id);
  PutText(header, kHeaderUserType, std::string_view(fields.user_type).substr(0, 1));
  PutText(header, kHeaderZeros1, "000");
  PutText(header, kHeaderMediaCode, fields.media_code);
  PutText(header, kHeaderLocalIp, fields.local_ip);
  PutText(header, kHeaderPublicIp, fields.public_ip);
  PutText(header, kHeaderScreen, "0599");
  PutText(header, kHeaderZeros2, "000");
  PutText(header, kHeaderF, "F");
  PutText(header, kHeaderZero, "0");
  PutDigits(header, kHeaderCount, record_count);
}

}  // namespace

std::string EncodeOrderTrHeader(const OrderTrHeaderFields& fields) {
  std::string header(kOrderHeaderSize, ' ');
  PutOrderTrHeader(header, fields, fields.record_count);
  return header;
}

std::string BuildOrderTrBody(const OrderTrHeaderFields& header, std::span<const std::string> records) {
  // Two records give 254 + 276 = 530 bytes to send, plus the closing zero byte.
  std::string body(OrderTrBodyLength(records.size()) + 1, '\0');
  std::fill_n(body.begin(), kOrderHeaderSize, ' ');
  // The count comes from `records`; `header.record_count` is ignored here.
  PutOrderTrHeader(body, header, static_cast<int>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Records are packed 95 bytes apart although the body reserves 138 for each: two start at 254
    // and 349 and end before 444, leaving 86 zero bytes.
    PutText(body, Field{kOrderHeaderSize + kReadyOrderSize * i, kReadyOrderSize}, records[i]);
  }
  return body;
}

std::optional<OrderReply> DecodeOrderReply(std::string_view data) {
  if (data.size() <= kOrderReplyHeaderSize) return std::nullopt;
  OrderReply reply;
  reply.all_refused = winport::ToInt(winport::FieldBytes(data, kReplyErrorFlag)) == 1;
  reply.declared_count = winport::ToInt(winport::FieldBytes(data, kReplyCount));
  // Stopping at a count of zero or less keeps the unsigned cast below from turning a negative
  // count into a huge one. The size test keeps the subtraction from wrapping for 251 to 253 bytes.
  if (reply.declared_count <= 0 || data.size() < kOrderHeaderSize) return reply;
  const std::size_t available = (data.size() - kOrderHeaderSize) / kOrderReplyRecordSize;
  // A reply of 600 bytes holds (600 - 254) / 138 = 2 complete records, so a declared count of 3
  // yields 2 and the last 70 bytes are dropped.
  const std::size_t count = std::min(available, static_cast<std::size_t>(reply.declared_count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view record = data.substr(kOrderHeaderSize + kOrderReplyRecordSize * i, kOrderReplyRecordSize);
    OrderReplyRecord entry;
    // Blanks and zero bytes both pad the server's texts.
    entry.key = winport::ToInt(winport::FieldBytes(record, kReplyKey));
    entry.order_number = winport::TrimmedFieldText(record, kReplyOrderNumber);
    entry.error_code = winport::FieldBytes(record, kReplyErrorCode);
    entry.result_flag = winport::ToInt(winport::FieldBytes(record, kReplyResultFlag));
    entry.message = winport::TrimmedFieldText(record, kReplyMessage);
    entry.refused = reply.all_refused || entry.result_flag == 1;
    reply.records.push_back(std::move(entry));
  }
  return reply;
}

}  // namespace tradepilot
