#include "tradepilot/order_tr.h"

#include <algorithm>

#include "winport/text.h"

namespace tradepilot {

namespace {

using ready_field::Field;

void Put(std::string& out, Field field, std::string_view text, char fill = ' ') {
  out.replace(field.offset, field.size, winport::FixedField(text, field.size, fill));
}

void PutNumber(std::string& out, Field field, std::int64_t value) {
  Put(out, field, winport::ZeroFill(value, field.size));
}

std::string_view Slice(std::string_view data, std::size_t offset, std::size_t size) {
  if (offset >= data.size()) return {};
  return data.substr(offset, size);
}

// Blanks and zero bytes both pad the server's texts.
constexpr std::string_view kPadding{" \t\r\n\0", 5};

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
constexpr std::size_t kReplyErrorFlag = 165;
constexpr Field kReplyCount{250, 4};
constexpr Field kReplyKey{0, 3};
constexpr Field kReplyOrderNumber{25, 7};
constexpr Field kReplyErrorCode{32, 4};
constexpr Field kReplyResultFlag{36, 2};
constexpr Field kReplyMessage{38, 80};

}  // namespace

std::string EncodeReadyOrder(const ReadyOrderFields& fields) {
  std::string record(kReadyOrderSize, ' ');
  PutNumber(record, ready_field::kKey, fields.key);
  Put(record, ready_field::kAction, std::string_view(&fields.action, 1));
  Put(record, ready_field::kAccount, fields.account);
  Put(record, ready_field::kPassword, fields.password);
  Put(record, ready_field::kCode, fields.code);
  Put(record, ready_field::kPriceType, std::string_view(&fields.price_type, 1));
  PutNumber(record, ready_field::kPrice, fields.price_hundredths);
  PutNumber(record, ready_field::kQuantity, fields.quantity);
  Put(record, ready_field::kMediaCode, fields.media_code);
  PutNumber(record, ready_field::kOriginalOrder, fields.original_order);
  return record;
}

std::string_view ReadyOrderField(std::string_view record, Field field) {
  return Slice(record, field.offset, field.size);
}

std::int64_t PriceTextToHundredths(std::string_view price) {
  std::string digits(price);
  std::erase(digits, '.');
  return winport::ToInt(digits);
}

std::string EncodeOrderTrHeader(const OrderTrHeaderFields& fields) {
  std::string header(kOrderReplyHeaderSize, ' ');
  header.resize(kOrderHeaderSize, ' ');
  Put(header, kHeaderUserId, fields.user_id);
  Put(header, kHeaderUserType, fields.user_type.substr(0, 1));
  Put(header, kHeaderZeros1, "000");
  Put(header, kHeaderMediaCode, fields.media_code);
  Put(header, kHeaderLocalIp, fields.local_ip);
  Put(header, kHeaderPublicIp, fields.public_ip);
  Put(header, kHeaderScreen, "0599");
  Put(header, kHeaderZeros2, "000");
  Put(header, kHeaderF, "F");
  Put(header, kHeaderZero, "0");
  PutNumber(header, kHeaderCount, fields.record_count);
  return header;
}

std::string BuildOrderTrBody(const OrderTrHeaderFields& header, const std::vector<std::string>& records) {
  std::string body(OrderTrBodyLength(records.size()) + 1, '\0');
  OrderTrHeaderFields counted = header;
  counted.record_count = static_cast<int>(records.size());
  body.replace(0, kOrderHeaderSize, EncodeOrderTrHeader(counted));
  for (std::size_t i = 0; i < records.size(); ++i) {
    body.replace(kOrderHeaderSize + kReadyOrderSize * i, kReadyOrderSize,
                 winport::FixedField(records[i], kReadyOrderSize));
  }
  return body;
}

std::optional<OrderReply> DecodeOrderReply(std::string_view data) {
  if (data.size() <= kOrderReplyHeaderSize) return std::nullopt;
  OrderReply reply;
  reply.all_refused = data.size() > kReplyErrorFlag && winport::ToInt(data.substr(kReplyErrorFlag, 1)) == 1;
  reply.declared_count = winport::ToInt(Slice(data, kReplyCount.offset, kReplyCount.size));
  if (reply.declared_count <= 0 || data.size() < kOrderHeaderSize) return reply;
  const std::size_t available = (data.size() - kOrderHeaderSize) / kOrderReplyRecordSize;
  const std::size_t count = std::min(available, static_cast<std::size_t>(reply.declared_count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view record = data.substr(kOrderHeaderSize + kOrderReplyRecordSize * i, kOrderReplyRecordSize);
    OrderReplyRecord entry;
    entry.key = winport::ToInt(ReadyOrderField(record, kReplyKey));
    entry.order_number = winport::Trim(ReadyOrderField(record, kReplyOrderNumber), kPadding);
    entry.error_code = std::string(ReadyOrderField(record, kReplyErrorCode));
    entry.result_flag = winport::ToInt(ReadyOrderField(record, kReplyResultFlag));
    entry.message = winport::Trim(ReadyOrderField(record, kReplyMessage), kPadding);
    entry.refused = reply.all_refused || entry.result_flag == 1;
    reply.records.push_back(std::move(entry));
  }
  return reply;
}

}  // namespace tradepilot
