/*
 * Checks an order request field by field, decides on each order and writes the reply block. Answer
 * checks the header and the length through FieldReader, then has ReadRecord read the records; one
 * noted problem refuses the whole request. For a well-formed request it applies the pending test
 * settings, hands out order numbers and joins the reply records into a block. The settings, the
 * number counter and the logs share one mutex, and a setting must be made before the request it is
 * meant for.
 */
#include "order_reply.h"

#include <algorithm>
#include <utility>

#include "desk_text.h"
#include "winport/base/text.h"

namespace sim {

namespace {

constexpr std::size_t kHeaderSize = 254;
constexpr std::size_t kRecordSize = 95;
constexpr std::size_t kReplyRecordSize = 138;

// Reads one field and notes a problem when it breaks its format.
class FieldReader {
 public:
  // Keeps a view and a reference, so the data and the problem list must outlive the reader.
  FieldReader(std::string_view data, std::string where, std::vector<std::string>& problems)
      : data_(data), where_(std::move(where)), problems_(problems) {}

  // substr throws when offset is past the end, so callers check the length first.
  std::string_view Text(std::size_t offset, std::size_t size) const { return data_.substr(offset, size); }
  int Number(std::size_t offset, std::size_t size, const char* name) const {
    const std::string_view text = Text(offset, size);
    if (!AllDigits(text)) Problem(name, text);
    return winport::ToInt(text);
  }
  void Expect(std::size_t offset, std::string_view expected, const char* name) const {
    if (Text(offset, expected.size()) != expected) Problem(name, Text(offset, expected.size()));
  }
  void NotBlank(std::size_t offset, std::size_t size, const char* name) const {
    if (winport::TrimView(Text(offset, size)).empty()) Problem(name, "blank");
  }
  void Problem(const char* name, std::string_view text) const {
    problems_.push_back(where_ + ": " + name + " [" + std::string(text) + "]");
  }

 private:
  std::string_view data_;
  std::string where_;
  std::vector<std::string>& problems_;
};

// The record must have its full 95 bytes, which the length check in Answer ensures. The password
// is checked for being blank but not kept.
ReceivedOrder ReadRecord(std::string_view record, std::size_t index, std::vector<std::string>& problems) {
  const FieldReader field(record, "record " + std::to_string(index), problems);
  ReceivedOrder order;
  order.key = field.Number(0, 3, "key");
  order.action = record[3];
  if (order.action < '1' || order.action > '4') field.Problem("action", record.substr(3, 1));
  order.account = winport::Trim(field.Text(4, 10));
  if (order.account.size() != 10 || !AllDigits(order.account)) field.Problem("account", field.Text(4, 10));
  field.NotBlank(14, 24, "password");
  order.code = winport::Trim(field.Text(38, 12));
  field.NotBlank(38, 12, "code");
  order.price_type = record[50];
  if (order.price_type != '1' && order.price_type != '3') field.Problem("price type", record.substr(50, 1));
  // Nine digits in hundredths: 000123450 means 1234.50, and the largest value still fits a 32-bit
  // int.
  order.price_hundredths = field.Number(51, 9, "price");
  order.quantity = field.Number(60, 6, "quantity");
  // A cancel may leave its quantity 0; every other order needs one.
  if (order.quantity <= 0 && order.action != '4') field.Problem("quantity", field.Text(60, 6));
  order.media_code = std::string(field.Text(66, 2));
  order.original_order = field.Number(68, 7, "original order");
  field.Expect(75, std::string(20, ' '), "tail");
  return order;
}

}  // namespace

std::string OrderReplyRecord(int key, const std::string& order_number, const std::string& error_code, bool refused,
                             const std::string& message) {
  std::string record(kReplyRecordSize, ' ');
  // Each replacement must be as long as what it replaces, or the offsets after it shift; hence the
  // cut to three characters.
  record.replace(0, 3, winport::ZeroFill(key, 3).substr(0, 3));
  record.replace(25, 7, winport::FixedField(order_number, 7));
  record.replace(32, 4, winport::FixedField(error_code, 4));
  record.replace(36, 2, refused ? "01" : "00");
  record.replace(38, 80, winport::FixedField(message, 80));
  return record;
}

// The count is passed apart from the records so that the two can disagree: a count of 3 with one
// 138-byte record gives 254 + 138 = 392 bytes.
std::string OrderReplyBlock(bool all_refused, std::size_t declared_count, const std::vector<std::string>& records) {
  std::string block(250, ' ');
  block[165] = all_refused ? '1' : '0';
  block += winport::ZeroFill(static_cast<std::int64_t>(declared_count), 4).substr(0, 4);
  for (const std::string& record : records) block += record;
  return block;
}

ReplyHandler OrderDesk::Handler() {
  return [desk = shared_from_this()](const terminal::TrRequestFrame& request) { return desk->Answer(request.body); };
}

// Stays set through malformed requests, as Answer clears it after the layout checks.
void OrderDesk::RefuseNextReply() {
  const std::lock_guard lock(mutex_);
  refuse_next_ = true;
}

// The set holds a key once, so two calls before its order arrives refuse one order.
void OrderDesk::RefuseKey(int key) {
  const std::lock_guard lock(mutex_);
  refused_keys_.insert(key);
}

void OrderDesk::ShortenNextReply(std::size_t kept) {
  const std::lock_guard lock(mutex_);
  short_next_ = true;
  short_kept_ = kept;
}

std::vector<ReceivedOrder> OrderDesk::Orders() const {
  const std::lock_guard lock(mutex_);
  return orders_;
}

std::vector<std::string> OrderDesk::Problems() const {
  const std::lock_guard lock(mutex_);
  return problems_;
}

std::size_t OrderDesk::RequestCount() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

// Each call counts a request and may use up settings and order numbers, so equal bodies can get
// different replies.
ScriptedReply OrderDesk::Answer(const std::string& body) {
  const std::lock_guard lock(mutex_);
  ++requests_;
  std::vector<std::string> problems;
  const FieldReader header(body, "header", problems);
  std::size_t count = 0;
  if (body.size() < kHeaderSize) {
    header.Problem("length", std::to_string(body.size()));
  } else {
    header.Expect(19, "000", "constant 19");
    header.Expect(62, "0599", "screen");
    header.Expect(70, "000", "constant 70");
    header.Expect(129, "F", "constant 129");
    header.Expect(154, "0", "constant 154");
    count = static_cast<std::size_t>(std::max(0, header.Number(250, 4, "count")));
    if (count == 0 || count > 15) header.Problem("count", header.Text(250, 4));
    // The size is reckoned with 138 bytes per order though a record takes 95: two orders need 530
    // bytes, where the records end at 444 and 86 zeros follow.
    if (body.size() != kHeaderSize + kReplyRecordSize * count) header.Problem("length", std::to_string(body.size()));
  }
  std::vector<ReceivedOrder> received;
  // Records are read only once count and length agree, since their offsets depend on both.
  if (problems.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      received.push_back(ReadRecord(std::string_view(body).substr(kHeaderSize + kRecordSize * i, kRecordSize), i,
                                    problems));
    }
    const std::size_t tail = kHeaderSize + kRecordSize * count;
    if (body.find_first_not_of('\0', tail) != std::string::npos) header.Problem("zero tail", "not zero");
  }
  if (!problems.empty()) {
    problems_.insert(problems_.end(), problems.begin(), problems.end());
    return ScriptedReply{{}, "malformed order request", "9999", true};
  }

  const bool refuse_all = std::exchange(refuse_next_, false);
  std::vector<std::string> records;
  for (ReceivedOrder& order : received) {
    // A modify or cancel names the order it changes.
    const bool no_original = (order.action == '3' || order.action == '4') && order.original_order <= 0;
    // The order of the tests matters: when the whole reply is refused, erase does not run and a
    // key's own refusal waits for a later request.
    const bool refused = refuse_all || refused_keys_.erase(order.key) > 0 || no_original;
    // A refused order uses up no number and keeps an empty one; the first accepted order gets
    // 1001.
    if (!refused) order.order_number = winport::ZeroFill(++next_number_, 7);
    const char8_t* message = no_original ? u8"원주문번호가 없습니다."
                             : refused   ? u8"주문이 거부되었습니다."
                                         : u8"정상처리되었습니다.";
    records.push_back(OrderReplyRecord(order.key, order.order_number, refused ? "0701" : "0000", refused,
                                       winport::cp949(message)));
    orders_.push_back(order);
  }
  // min keeps resize from adding empty records when more are to be kept than exist.
  if (std::exchange(short_next_, false)) records.resize(std::min(records.size(), short_kept_));
  // The block's flag follows refuse_all alone, so orders refused singly leave it '0'.
  return ScriptedReply{{{OrderReplyBlock(refuse_all, received.size(), records)}}, "", "0000", false};
}

}  // namespace sim
