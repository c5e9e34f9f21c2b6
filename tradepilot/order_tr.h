// The order TR "pibofwng" as bytes: the 95-byte ready-order record
// (READY_ORDER_REC), the 254-byte header of the TR body (ORDER_TR_HEADER), the
// whole body, and the reply block with its 138-byte records (ORDER_REPLY_REC).
//
// Every field is written at its own offset; texts are left-aligned and cut to
// their field, numbers zero-filled on the left.  The reply decoder reads only
// what the data holds: the record count is checked against the data length,
// and a record refuses its order when its own result flag says so even when
// the header's error flag is not set.  Pure functions; any thread may call
// them.
#ifndef TRADEPILOT_ORDER_TR_H_
#define TRADEPILOT_ORDER_TR_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "winport/base/bytes.h"

namespace tradepilot {

inline constexpr std::string_view kOrderTr = "pibofwng";

// READY_ORDER_REC offsets and sizes.
namespace ready_field {
using Field = winport::Field;
inline constexpr Field kKey{0, 3};
inline constexpr Field kAction{3, 1};
inline constexpr Field kAccount{4, 10};
inline constexpr Field kPassword{14, 24};
inline constexpr Field kCode{38, 12};
inline constexpr Field kPriceType{50, 1};
inline constexpr Field kPrice{51, 9};
inline constexpr Field kQuantity{60, 6};
inline constexpr Field kMediaCode{66, 2};
inline constexpr Field kOriginalOrder{68, 7};
}  // namespace ready_field

constexpr std::size_t kReadyOrderSize = 95;
constexpr std::size_t kOrderHeaderSize = 254;
constexpr std::size_t kOrderReplyHeaderSize = 250;
constexpr std::size_t kOrderReplyRecordSize = 138;
constexpr int kMaxOrdersPerTr = 15;

// Actions of a ready-order record.
constexpr char kActionSell = '1';
constexpr char kActionBuy = '2';
constexpr char kActionModify = '3';
constexpr char kActionCancel = '4';
// Price types of a ready-order record.
constexpr char kPriceTypeLimit = '1';
constexpr char kPriceTypeOther = '3';

struct ReadyOrderFields {
  int key = 0;
  char action = kActionBuy;
  std::string account;
  std::string password;
  std::string code;
  char price_type = kPriceTypeOther;
  std::int64_t price_hundredths = 0;
  std::int64_t quantity = 0;
  std::string media_code;
  std::int64_t original_order = 0;
};

std::string EncodeReadyOrder(const ReadyOrderFields& fields);
// One field of a ready-order record (empty when the record is too short).
std::string_view ReadyOrderField(std::string_view record, ready_field::Field field);

// A price text with two decimals ("12.50", "0") as hundredths: the text
// with its decimal point removed, read as a number.
std::int64_t PriceTextToHundredths(std::string_view price);

struct OrderTrHeaderFields {
  std::string user_id;
  std::string user_type;
  std::string media_code;
  std::string local_ip;
  std::string public_ip;
  int record_count = 0;
};

std::string EncodeOrderTrHeader(const OrderTrHeaderFields& fields);
// The body handed to the communication library: header, records from 254,
// zero-filled up to 254 + 138 x n, plus the terminating zero byte.  The
// length to send is OrderTrBodyLength(n), one byte less than the result.
std::string BuildOrderTrBody(const OrderTrHeaderFields& header, std::span<const std::string> records);
constexpr std::size_t OrderTrBodyLength(std::size_t count) {
  return kOrderHeaderSize + kOrderReplyRecordSize * count;
}

struct OrderReplyRecord {
  int key = 0;
  std::string order_number;  // trimmed
  std::string error_code;
  int result_flag = 0;       // 1 = refused
  std::string message;       // trimmed
  bool refused = false;      // by the header's flag or the record's own
};

struct OrderReply {
  bool all_refused = false;  // header byte 165 is '1'
  int declared_count = 0;    // what the header says
  std::vector<OrderReplyRecord> records;  // only the complete records the data holds
};

// Nothing when the data is at most the 250-byte header.
std::optional<OrderReply> DecodeOrderReply(std::string_view data);

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_TR_H_
