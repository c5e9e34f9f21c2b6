// The order TR's reply: each answered order gets its number or its refusal,
// in the order and in the order log, and the batch the reply answers (the
// tag of its TR) is released; a late reply of a batch released by its
// time-out releases nothing.  A record settles only an order the queue is waiting to hear of; a record of any
// other key, or a second record of an order this reply already settled, is
// logged and ignored.
#include <algorithm>
#include <set>

#include "order_tr.h"
#include "screen_log.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/util.h"
#include "tradepilot_view.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

// Settles the batch the reply answers (the tag its TR was sent with) and
// lets the queue go on; a late reply of a batch released before ends nothing.
void ReleaseQueue(const terminal::TR_REPLY_INFO* reply) {
  terminal::CReadyOrderInfoManager& queue = terminal::CReadyOrderInfoManager::Instance();
  if (reply) queue.ReleaseBatch(reply->caller_tag);
  queue.SendReadyOrder();
}

// `settled`: the keys earlier records of this reply have settled.
void ApplyReplyRecord(const OrderReplyRecord& record, std::set<int>& settled) {
  const std::string key = winport::Format("%d", record.key);
  if (terminal::CReadyOrderInfoManager::Instance().DeleteReadyOrder(record.key) == 0) {
    if (settled.contains(record.key)) {
      TP_LOG(u8"주문응답 중복 무시 Key[%s], 주문번호[%s], ErrorCode[%s], Message:[%s]", key.c_str(),
             record.order_number.c_str(), record.error_code.c_str(), record.message.c_str());
    } else {
      TP_LOG(u8"응답 기다리는 주문 아님, 무시 Key[%s], 주문번호[%s], ErrorCode[%s], Message:[%s]", key.c_str(),
             record.order_number.c_str(), record.error_code.c_str(), record.message.c_str());
    }
    return;
  }
  settled.insert(record.key);
  CRequestOrder* order = terminal::COrderListManager::Instance().GetOrder(key);
  if (!order) {
    TP_LOG(u8"pRequestOrder 못찾음 !!! Key: [%s], ErrorCode[%s], Message:[%s]", key.c_str(),
           record.error_code.c_str(), record.message.c_str());
    return;
  }
  order->SetRequestMsg(record.message);
  terminal::CUtil::DisplayMessage(record.message, 0);
  terminal::CAutoReOrderManager& reorders = terminal::CAutoReOrderManager::Instance();
  if (record.refused) {
    TP_LOG(u8"주문실패 ErrorCode[%s], Key:[%s], Message:[%s]", record.error_code.c_str(), key.c_str(),
           record.message.c_str());
    order->SetRequestReqult(0);
    terminal::CUserDataMng::Instance().AddOrder(*order);
    terminal::COrderListManager::Instance().RemoveOrder(key);  // `order` is gone from here on
    TP_LOG(u8"주문실패로 재주문 내역삭제 >>> DeleteReOrder(%s)", key.c_str());
    reorders.DeleteReOrder(key);
    return;
  }
  order->m_strOrderNo = record.order_number;
  order->SetRequestReqult(1);
  terminal::CUserDataMng::Instance().AddOrder(*order);
  reorders.SetOrderNo(key, record.order_number);
  TP_LOG(u8"주문확인>>>> Key[%s], 주문번호[%s]", key.c_str(), record.order_number.c_str());
  if (winport::ToInt(order->m_strOrgOrderNo) > 0) {
    reorders.DeleteReOrder(order->m_strOrgOrderNo, order->m_strAccount);
    TP_LOG(u8"재주문중 원주문 삭제 >>> 원주문번호[%s], 계좌번호[%s]", order->m_strOrgOrderNo.c_str(),
           order->m_strAccount.c_str());
  }
}

}  // namespace

void TradepilotView::SetOrder(const terminal::TR_REPLY_INFO* reply) {
  TP_LOG(u8"[주문확인시작] SetOrder");
  std::string_view block;
  if (reply && !reply->rows.empty() && !reply->rows.front().empty()) block = reply->rows.front().front();
  // Never read past what the reply says it holds.
  block = block.substr(0, std::min<std::size_t>(block.size(), reply ? reply->data_length : 0));
  const std::optional<OrderReply> decoded = DecodeOrderReply(block);
  if (!decoded) {
    ReleaseQueue(reply);
    TP_LOG(u8"SetOrder:: HALCYONHEADER_st 사이즈 작음");
    return;
  }
  if (static_cast<int>(decoded->records.size()) < decoded->declared_count) {
    TP_LOG(u8"SetOrder:: 응답 데이터 부족 갯수[%d], 수신[%d]", decoded->declared_count,
           static_cast<int>(decoded->records.size()));
  }
  // The log rows of the whole reply are one commit.
  std::set<int> settled;
  terminal::CUserDataMng::Instance().Batch([&] {
    for (const OrderReplyRecord& record : decoded->records) ApplyReplyRecord(record, settled);
  });
  ReleaseQueue(reply);
  TP_LOG(u8"[주문확인끝] SetOrder End");
}

void TradepilotView::OnGetMsg(const terminal::TR_MSG_INFO* message) {
  if (!message) return;
  m_strLastMsg = winport::FixedField(message->text, std::min<std::size_t>(message->text.size(), 80));
  terminal::CUtil::DisplayMessage(m_strLastMsg, 0);
  TP_LOG(u8"OnGetMsg [%s]", m_strLastMsg.c_str());
}

}  // namespace tradepilot
