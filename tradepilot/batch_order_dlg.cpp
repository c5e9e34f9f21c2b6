/*
 * Runs a batch of orders from grid row to settled reply. A derived dialog confirms, builds each
 * order with NewOrder, passes it to QueueOrder and ends with FinishQueueing; the queue later calls
 * back through WindowProc, and SendQueuedOrders sends one TR. Its reply comes in through OnTrData,
 * and ApplyReplyRecord settles the orders one by one before the next batch may go. The order key
 * ties the steps together: it names the order in the order list, the entry in the ready-order
 * queue and the grid row. The queue and the order list are shared singletons, so an order can
 * outlive its row.
 */
#include "batch_order_dlg.h"

#include <algorithm>
#include <map>

#include "balance_tr.h"
#include "order_sender.h"
#include "page_command.h"
#include "page_grid.h"
#include "screen_log.h"
#include "terminal/codepicker/codepicker.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/util.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

std::string AcceptedStatusText() { return cp949(u8"주문확인"); }
std::string RefusedStatusText() { return cp949(u8"접수실패"); }

std::string BatchItemName(const std::string& code) {
  return terminal::CodePicker_GetName(InstrumentMarket(code), code, 0);
}

namespace {

// Settles batch `batch` and lets the queue go on.
void ReleaseQueue(std::uint32_t batch) {
  // The release comes first, so that SendReadyOrder finds the queue free to start its next batch.
  terminal::CReadyOrderInfoManager& queue = terminal::CReadyOrderInfoManager::Instance();
  queue.ReleaseBatch(batch);
  queue.SendReadyOrder();
}

}  // namespace

BatchOrderDlg::BatchOrderDlg(winport::UINT template_id, winport::HWND parent, std::string log_name, int key_column)
    : winport::Dialog(template_id, parent),
      log_name_(std::move(log_name)),
      key_column_(key_column),
      window_id_(terminal::VQLink_GetNewMajorID(0)),
      media_code_(terminal::VQLink_GetMaeCheGB(1)) {}

BatchOrderDlg::~BatchOrderDlg() {
  // The window goes while the members and the Dialog base still exist, since destroying it can
  // still deliver messages to this object.
  if (hwnd()) winport::DestroyWindow(hwnd());
}

winport::LRESULT BatchOrderDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case terminal::UM_TRDATA:
      if (lParam) OnTrData(wParam, *reinterpret_cast<const terminal::TR_REPLY_INFO*>(lParam));
      return 0;
    case terminal::UM_TRMSG:
      if (lParam) OnTrMessage(*reinterpret_cast<const terminal::TR_MSG_INFO*>(lParam));
      return 0;
    case UM_PAGE_COMMAND:
      // Other page commands are answered with 1 as well, but start nothing.
      if (wParam == terminal::kPageCommandSendReadyOrders) SendQueuedOrders();
      return 1;
    default:
      return winport::Dialog::WindowProc(message, wParam, lParam);
  }
}

void BatchOrderDlg::OnTrData(winport::WPARAM, const terminal::TR_REPLY_INFO& reply) { OnOrderReply(reply); }

void BatchOrderDlg::OnTrMessage(const terminal::TR_MSG_INFO& message) {
  // Keeps at most the first 80 bytes; a shorter text is taken at its own length.
  last_message_ = winport::FixedField(message.text, std::min<std::size_t>(message.text.size(), 80));
  TP_LOG(u8"%s:: OnGetMsg : [%s]", log_name_.c_str(), last_message_.c_str());
  terminal::CUtil::DisplayMessage(last_message_, 0);
}

bool BatchOrderDlg::ConfirmBatch(const std::string& text, const std::string& caption) {
  // With the setting at "1" no box is shown; otherwise every answer but Yes, a closed box
  // included, stops the batch.
  if (terminal::CCommonData::GetCommonData("ENV_ORDER_CONFIRM") == "1") return true;
  return winport::MessageBox(hwnd(), text, caption, winport::MB_YESNO | winport::MB_ICONINFORMATION) ==
         winport::IDYES;
}

std::unique_ptr<CRequestOrder> BatchOrderDlg::NewOrder(const std::string& code, const std::string& account) {
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  auto order = std::make_unique<CRequestOrder>();
  // The defaults go in first, so that the code, account, password and time assigned below are the
  // values that stand.
  order->SetDefaultData(code, cp949(u8"선물/옵션"), "", config.GetSecurities(), config.GetUserId());
  order->m_strCode = code;
  order->m_strAccount = BalanceAccount(account);
  // The saved password is looked up under the converted account, so m_strAccount has to be set
  // before this line.
  order->m_strPassword = terminal::VQLink_GetAccountSavePassword(order->m_strAccount);
  order->m_strOrderTime = terminal::CurrentTimeText();
  return order;
}

std::string BatchOrderDlg::QueueOrder(std::unique_ptr<CRequestOrder> order, int row, char record_price_type,
                                      std::int64_t price_hundredths, std::string_view price_type) {
  order->m_strData4 = cp949(u8"전부");
  order->m_strAutoType = cp949(u8"수동");
  if (!price_type.empty()) order->m_strPriceType = price_type;
  terminal::COrderListManager& orders = terminal::COrderListManager::Instance();
  const std::string key = orders.GetOrderKey();
  // The reply can find its order only by key, so without one nothing is registered, queued or
  // written to the grid.
  if (key.empty()) {
    TP_LOG(u8"%s 주문키 없음, 주문하지 않음 Row:[%d]", log_name_.c_str(), row);
    return "";
  }
  order->m_strOrderKey = key;
  ReadyOrderFields fields;
  // The record and the queue use the key as a number, while the order list and the grid hold its
  // text.
  fields.key = terminal::KeyValue(key);
  fields.action = ReadyOrderAction(order->m_strTradeType);
  fields.account = order->m_strAccount;
  fields.password = order->m_strPassword;
  fields.code = order->m_strCode;
  fields.price_type = record_price_type;
  fields.price_hundredths = price_hundredths;
  fields.quantity = winport::ToInt(order->m_strQuantity);
  fields.media_code = media_code_.substr(0, 2);
  fields.original_order = winport::ToInt(order->m_strOrgOrderNo);
  // Taken before the move, after which `order` is null. Moving a unique_ptr hands over the pointer
  // and leaves the object where it is, so the log lines below can still read it.
  const CRequestOrder& kept = *order;
  // The order enters the list before its record enters the queue, so a reply can find it there.
  // When the list does not take it, the row keeps its old key cell and the caller gets "".
  if (orders.AddOrder(key, std::make_unique<terminal::CRequestData>(std::move(order))) == 0) return "";
  auto entry = std::make_unique<terminal::CReadyOrderInfo>();
  entry->m_hWnd = hwnd();
  entry->m_Record = EncodeReadyOrder(fields);
  terminal::CReadyOrderInfoManager::Instance().AddReadyOrder(fields.key, std::move(entry));
  // ApplyReplyRecord finds the row again through this cell; a row whose key is overwritten or
  // cleared no longer receives the result.
  grid_.SetCellText(key_column_, row, key);
  const char* name = log_name_.c_str();
  TP_LOG(u8"<<< 주문대기[%d] Key:[%s] ", row, key.c_str());
  TP_LOG(u8"%s Order: array idx[%d]", name, row);
  TP_LOG(u8"%s Order: key [%s]", name, key.c_str());
  TP_LOG(u8"%s Order: 종목코드[%s]", name, kept.m_strCode.c_str());
  TP_LOG(u8"%s Order: Account[%s]", name, kept.m_strAccount.c_str());
  TP_LOG(u8"%s Order: OrderType[%s]", name, kept.m_strPriceType.c_str());
  TP_LOG(u8"%s Order: 매매구분[%s]", name, kept.m_strTradeType.c_str());
  TP_LOG(u8"%s Order: 주문가[%s]", name, kept.m_strPrice.c_str());
  TP_LOG(u8"%s Order: 주문량[%s]", name, kept.m_strQuantity.c_str());
  return key;
}

void BatchOrderDlg::FinishQueueing() { terminal::CReadyOrderInfoManager::Instance().SendReadyOrder(); }

// Rows count from 1, which leaves 0 free to mean no row. Empty cells are skipped before the
// conversion, so they cannot match a key by their numeric value.
int BatchOrderDlg::FindKeyRow(int key) const {
  for (int row = 1; row <= grid_.max_rows(); ++row) {
    const std::string text = grid_.CellText(key_column_, row);
    if (!text.empty() && terminal::KeyValue(text) == key) return row;
  }
  return 0;
}

void BatchOrderDlg::SendQueuedOrders() {
  TP_LOG(u8"대기주문 %s", log_name_.c_str());
  std::vector<int> keys;
  std::map<int, terminal::CReadyOrderInfo*> entries;
  const int count = terminal::CReadyOrderInfoManager::Instance().GetReadyOrderList(hwnd(), keys, entries);
  TP_LOG(u8"대기주문 nCount: [%d]", count);
  std::vector<std::string> batch;
  for (int key : keys) {
    const auto found = entries.find(key);
    if (found == entries.end() || !found->second) continue;
    const std::string key_text(ReadyOrderField(found->second->m_Record, ready_field::kKey));
    TP_LOG(u8"대기주문 IDX: [%d] , key :[%s]", static_cast<int>(batch.size()), key_text.c_str());
    batch.push_back(found->second->m_Record);
    // Records beyond the limit wait for a later turn: 40 waiting orders go out as 15, 15 and 10.
    if (std::ssize(batch) == kMaxOrdersPerTr) break;
  }
  // A turn that sends nothing must not keep the queue busy.
  if (batch.empty()) {
    // No TR goes out here, so no reply will bring a batch number back; it is asked of the queue
    // instead.
    ReleaseQueue(terminal::CReadyOrderInfoManager::Instance().BatchInFlight());
  } else {
    SendBatch(batch);
  }
  TP_LOG(u8"대기주문 %s End", log_name_.c_str());
}

void BatchOrderDlg::SendBatch(const std::vector<std::string>& records) {
  std::unique_ptr<terminal::TR_REQUEST_INFO> request;
  {
    const terminal::LinkSnapshot header_tags;  // the header's tags from one read of their file
    request = BuildOrderTrRequest(hwnd(), window_id_, records, kBatchOrderTrParam);
  }
  // The reply names the queue's batch it answers (OnOrderReply releases by it).
  request->caller_tag = terminal::CReadyOrderInfoManager::Instance().BatchInFlight();
  const char* name = log_name_.c_str();
  // The square dialogs frame the TR's lines with a title; the cancel and
  // modify dialogs log the records alone.
  const bool titled = !send_title_.empty();
  if (titled) {
    TP_LOG(u8"%s", send_title_.c_str());
    TP_LOG(u8"Count: [%d]", static_cast<int>(records.size()));
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto field = [&records, i](ready_field::Field f) { return std::string(ReadyOrderField(records[i], f)); };
    const int index = static_cast<int>(i);
    if (titled) TP_LOG(u8"%s CommRQOrder: [%d]", name, index);
    // The password field is left out on purpose.
    TP_LOG(u8"%s %s [%d], id :[%s] 계좌 :[%s] code :[%s] 주문가격 :[%s]", name, titled ? "ommRQOrder" : "CommRQOrder",
           index, field(ready_field::kKey).c_str(), field(ready_field::kAccount).c_str(),
           field(ready_field::kCode).c_str(), field(ready_field::kPrice).c_str());
    TP_LOG(u8"%s CommRQOrder 주문수량 :[%s] 원주문번호 :[%s] 주문유형 :[%s] 매체구분 :[%s]", name,
           field(ready_field::kQuantity).c_str(), field(ready_field::kOriginalOrder).c_str(),
           field(ready_field::kPriceType).c_str(), field(ready_field::kMediaCode).c_str());
  }
  terminal::TrRequestList requests;
  // The list takes ownership, so the caller tag has to be on the request before this point.
  requests.push_back(std::move(request));
  // The result is only logged. The batch stays in flight until its reply, or the queue's own
  // time-out, releases it.
  const char result = terminal::CommRequestData(hwnd(), std::move(requests), 0, 0, -1, 1);
  if (titled) {
    TP_LOG(u8"%s order RT: [%d]", name, result);
    TP_LOG(u8"%s end", send_title_.c_str());
  } else {
    TP_LOG(u8"%s: CommRequestData [%d]", name, result);
  }
}

// The default ignores the raw bytes; they are passed for dialogs that read the message from the
// record in their own way.
std::string BatchOrderDlg::ReplyMessage(const OrderReplyRecord& record, std::string_view) const {
  return record.message;
}

void BatchOrderDlg::OnOrderReply(const terminal::TR_REPLY_INFO& reply) {
  TP_LOG(u8"%s:: OnGetData", log_name_.c_str());
  // Stays empty when the reply has no row or its first row has no text.
  std::string_view block;
  if (!reply.rows.empty() && !reply.rows.front().empty()) block = reply.rows.front().front();
  // Never read past what the reply says it holds.
  block = block.substr(0, std::min<std::size_t>(block.size(), reply.data_length));
  const std::optional<OrderReply> decoded = DecodeOrderReply(block);
  if (!decoded) {
    TP_LOG(u8"%s:: HALCYONHEADER_st 사이즈 작음", log_name_.c_str());
    // No order is settled from an unreadable reply, but its batch is still released so that the
    // orders behind it can go.
    ReleaseQueue(reply.caller_tag);
    return;
  }
  terminal::CUserDataMng::Instance().Batch([&] {
    for (std::size_t i = 0; i < decoded->records.size(); ++i) {
      // Record i starts after the header and i whole records, so the third (i = 2) lies two record
      // sizes past the header. The raw slice must stay in step with the decoded record of the same
      // index.
      const std::string_view raw =
          block.substr(kOrderHeaderSize + kOrderReplyRecordSize * i, kOrderReplyRecordSize);
      ApplyReplyRecord(decoded->records[i], raw);
    }
  });
  // Released only after every record is applied, so the settled entries have left the queue before
  // it picks the next batch.
  ReleaseQueue(reply.caller_tag);
}

void BatchOrderDlg::ApplyReplyRecord(const OrderReplyRecord& record, std::string_view raw) {
  const std::string key = winport::Format("%d", record.key);
  const std::string message = ReplyMessage(record, raw);
  terminal::CUtil::DisplayMessage(message, 0);
  // Removing the entry is also the test of whether the key was awaited. A second record with the
  // same key finds nothing to remove and stops here, so an order is not settled twice. The message
  // has been displayed by then in either case.
  if (terminal::CReadyOrderInfoManager::Instance().DeleteReadyOrder(record.key) == 0) {
    TP_LOG(u8"응답 기다리는 주문 아님, 무시 Key[%s], Message:[%s]", key.c_str(), message.c_str());
    return;
  }
  terminal::COrderListManager& orders = terminal::COrderListManager::Instance();
  CRequestOrder* order = orders.GetOrder(key);
  if (!order) {
    TP_LOG(u8"pRequestOrder 못찾음 !!! Key: [%s], Message:[%s]", key.c_str(), message.c_str());
    return;
  }
  order->SetRequestMsg(message);
  // May be 0 when the row has gone or holds another key; the order is settled all the same, and
  // ShowReply has to cope with it.
  const int row = FindKeyRow(record.key);
  // The batch dialogs go by each record's own result flag.
  const bool refused = record.result_flag == 1;
  if (refused) {
    TP_LOG(u8"주문실패  Key:[%s], ErrorCode[%s],strMessage:[%s]", key.c_str(), record.error_code.c_str(),
           message.c_str());
    order->SetRequestReqult(0);
    terminal::CUserDataMng::Instance().AddOrder(*order);
    // The order list owns the order, so ShowReply gets a copy made before the removal.
    const CRequestOrder settled = *order;
    orders.RemoveOrder(key);  // `order` is gone from here on
    ShowReply(row, settled, record, true, message);
    return;
  }
  // Set before AddOrder, so that the order log receives the order together with its number.
  order->m_strOrderNo = record.order_number;
  TP_LOG(u8"Key:[%s], Row:[%d], 주문번호:[%s]", key.c_str(), row, record.order_number.c_str());
  order->SetRequestReqult(1);
  terminal::CUserDataMng::Instance().AddOrder(*order);
  ShowReply(row, *order, record, false, message);
  // Comes last, when the order is stored and its row is written. Unlike a refused order, this one
  // stays in the order list, so the hook gets the live object and may change it.
  OnAccepted(*order);
}

}  // namespace tradepilot
