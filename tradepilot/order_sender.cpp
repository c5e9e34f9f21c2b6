/*
 * Turns orders into ready-order records, gathers queued records into a batch and sends the batch
 * as one order TR. SendQueuedOrders takes records from the shared queue and passes them to
 * CommOrderFO, which builds the request, tags it with the queue's batch in flight, logs the
 * records and hands the request over. The reply releases its batch by that tag, so the tag has to
 * be set before sending. The header's user and address tags are read again for each request.
 */
#include "order_sender.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>

#include "screen_log.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/ready_order.h"
#include "tr_request_builder.h"
#include "tradepilot_view.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

// The fields of one ready-order record that its log lines show, each ended
// with a NUL for "%s", copied into one buffer instead of a string each.
class LoggedRecord {
 public:
  // Keeps only a view, so the record has to outlive this object.
  explicit LoggedRecord(std::string_view record) : record_(record) {}

  // Each call takes its own stretch of the buffer, with one byte more for the NUL, so pointers
  // returned earlier stay good for the whole log call in whatever order its arguments are
  // evaluated. Asking for the same field again uses up further room.
  const char* operator()(ready_field::Field field) {
    const std::string_view bytes = ReadyOrderField(record_, field);
    char* const text = buffer_.data() + used_;
    bytes.copy(text, bytes.size());
    text[bytes.size()] = '\0';
    used_ += bytes.size() + 1;
    return text;
  }

 private:
  // The fields lie apart within the record: each once, with its NUL, they
  // fit in twice its size.
  std::array<char, kReadyOrderSize + kReadyOrderSize> buffer_;
  std::string_view record_;
  std::size_t used_ = 0;
};

}  // namespace

char ReadyOrderAction(const std::string& trade_type) {
  // Converted once: every order of a signal comes through here.
  static const std::string kSell = cp949(u8"매도");
  static const std::string kModify = cp949(u8"정정");
  static const std::string kCancel = cp949(u8"취소");
  if (trade_type == kSell) return kActionSell;
  if (trade_type == kModify) return kActionModify;
  if (trade_type == kCancel) return kActionCancel;
  // A text other than the three above, an empty one included, counts as a buy.
  return kActionBuy;
}

std::string BuildReadyOrderRecord(const CRequestOrder& order, std::string_view media_code) {
  ReadyOrderFields fields;
  // The reply's handling prints its key with "%d" to look the order up, so the key text should be
  // a plain number: "0012" would come back as "12".
  fields.key = winport::ToInt(order.m_strOrderKey);
  fields.action = ReadyOrderAction(order.m_strTradeType);
  fields.account = order.m_strAccount;
  fields.password = order.m_strPassword;
  fields.code = order.m_strCode;
  static const std::string kLimit = cp949(u8"지정가");
  fields.price_type = order.m_strPriceType == kLimit ? kPriceTypeLimit : kPriceTypeOther;
  fields.price_hundredths = PriceTextToHundredths(order.m_strPrice);
  fields.quantity = winport::ToInt(order.m_strQuantity);
  // Cut to two characters; a shorter or empty code goes in as it is.
  fields.media_code = std::string(media_code.substr(0, 2));
  fields.original_order = winport::ToInt(order.m_strOrgOrderNo);
  return EncodeReadyOrder(fields);
}

OrderTrHeaderFields CurrentOrderTrHeader() {
  // Each tag is a lookup of its own; CommOrderFO holds a LinkSnapshot around this function so that
  // they agree with each other.
  const auto tag = [](std::string_view key) { return terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, key); };
  OrderTrHeaderFields header;
  header.user_id = tag("USER_ID");
  header.user_type = tag("USER_TYPE");
  header.media_code = terminal::VQLink_GetMaeCheGB(0);
  header.local_ip = tag("LOCAL_IP");
  header.public_ip = tag("PUBLIC_IP");
  return header;
}

std::unique_ptr<terminal::TR_REQUEST_INFO> BuildOrderTrRequest(winport::HWND window, winport::BYTE window_id,
                                                               std::span<const std::string> records,
                                                               std::int32_t param1) {
  auto request = NewTrRequest({terminal::kRequestTypeTran, {1, 1, 1}, window_id, kOrderRequestKind, kOrderTr,
                               param1, 2});
  // The length is worked out from the record count, not from the finished body, and is stated
  // twice: here in 16 bits and below as body_length. Both have to come from the same formula.
  const auto length = static_cast<std::int16_t>(OrderTrBodyLength(records.size()));
  request->reply_windows = {window, window};
  request->list2 = {0, 0};
  request->list3 = {1, 1};
  request->list5 = {length};
  request->body = BuildOrderTrBody(CurrentOrderTrHeader(), records);
  request->body_length = static_cast<winport::DWORD>(OrderTrBodyLength(records.size()));
  return request;
}

void TradepilotView::SendQueuedOrders() {
  TP_LOG(u8"대기주문 TradepilotView");
  std::vector<int> keys;
  std::map<int, terminal::CReadyOrderInfo*> entries;
  const int count = terminal::CReadyOrderInfoManager::Instance().GetReadyOrderList(hwnd(), keys, entries);
  TP_LOG(u8"대기주문 nCount: [%d]", count);
  std::vector<std::string> batch;
  // The clamp keeps a negative count from turning into a huge size_t, and a long queue from
  // reserving more than one TR can carry.
  batch.reserve(static_cast<std::size_t>(std::clamp(count, 0, kMaxOrdersPerTr)));
  for (int i = 0; i < count && i < static_cast<int>(keys.size()); ++i) {
    // Going by `keys` keeps the order the queue listed them in; the map alone would give them
    // sorted by key.
    const auto found = entries.find(keys[static_cast<std::size_t>(i)]);
    // A key without an entry is passed over and takes no place in the batch, which is why the
    // limit below counts the batch and not `i`.
    if (found == entries.end() || !found->second) continue;
    const std::string key(ReadyOrderField(found->second->m_Record, ready_field::kKey));
    TP_LOG(u8"대기주문 IDX: [%d] , key :[%s]", static_cast<int>(batch.size()), key.c_str());
    batch.push_back(found->second->m_Record);
    if (static_cast<int>(batch.size()) == kMaxOrdersPerTr) break;
  }
  // With nothing gathered no TR goes out.
  if (!batch.empty()) CommOrderFO(static_cast<int>(batch.size()), batch, kQueuedOrders);
  TP_LOG(u8"대기주문 TradepilotView End");
}

char TradepilotView::CommOrderFO(int count, const std::vector<std::string>& records, int kind) {
  static const std::string kKindTexts[] = {cp949(u8"CommOrderFO 신규주문"), cp949(u8"CommOrderFO 재주문"),
                                          cp949(u8"CommOrderFO 대기주문")};
  // The kind only picks this log line: the request is built alike for all three, and a kind
  // outside 0 to 2 is sent without the line.
  if (kind >= 0 && kind <= 2) TP_LOG(u8"%s", kKindTexts[kind].c_str());
  // Holds the count to the records at hand: 5 asked with 3 records gives 3, and a negative count
  // gives none. The span refers to the caller's strings and copies nothing.
  const std::span<const std::string> batch =
      std::span(records).first(static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(count, 0, std::ssize(records))));
  // Declared outside the block so that the request outlives the snapshot, which ends before the
  // request is sent.
  std::unique_ptr<terminal::TR_REQUEST_INFO> request;
  {
    const terminal::LinkSnapshot header_tags;  // the header's tags from one read of their file
    request = BuildOrderTrRequest(hwnd(), terminal::VQLink_GetNewMajorID(hwnd()), batch, kAutoOrderTrParam);
  }
  // The reply names the queue's batch it answers (SetOrder releases by it).
  request->caller_tag = terminal::CReadyOrderInfoManager::Instance().BatchInFlight();
  TP_LOG(u8"데이터 갯수: [%d]", static_cast<int>(batch.size()));
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // A new one for each record, so its buffer starts empty; the eight fields logged below are
    // asked for once each.
    LoggedRecord field(batch[i]);
    const int index = static_cast<int>(i);
    TP_LOG(u8"CommRQOrder: [%d]", index);
    // The password field is left out on purpose.
    TP_LOG(u8"CommRQOrder [%d], id :[%s] 계좌 :[%s] code :[%s] 주문가격 :[%s]", index, field(ready_field::kKey),
           field(ready_field::kAccount), field(ready_field::kCode), field(ready_field::kPrice));
    TP_LOG(u8"CommRQOrder 주문수량 :[%s] 원주문번호 :[%s] 주문유형 :[%s] 매체구분 :[%s]", field(ready_field::kQuantity),
           field(ready_field::kOriginalOrder), field(ready_field::kPriceType), field(ready_field::kMediaCode));
  }
  TP_LOG(u8"CommRequestData");
  terminal::TrRequestList requests;
  // The list takes ownership and leaves `request` null, so whatever has to be set on the request
  // comes before this.
  requests.push_back(std::move(request));
  const char result = terminal::CommRequestData(hwnd(), std::move(requests), 0, 0, -1, 1);
  TP_LOG(u8"CommOrderFO [%d]", result);
  return result;
}

}  // namespace tradepilot
