/*
 * Settles sent orders from the real-time notices that arrive for them. A notice's second block is
 * read into plain texts, the order is looked up by number and account, and its fields take the
 * notice's values before the state is looked at. A fill or a refusal then goes to the order log,
 * and a finished or refused order also leaves the order list and the re-order entries. The log
 * entry is made from the live order, so it has to come before the deletion.
 */
#include "order_notices.h"

#include "screen_log.h"
#include "terminal/commgate/commgate.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using winport::cp949;

// The fields of an order notice's second block the fill handling reads.
struct OrderNotice {
  std::string account, order_number, state, quantity, price, unfilled, original_order, fill_price, filled;
};

constexpr std::size_t kNoticeFields = 24;

OrderNotice ReadOrderNotice(const terminal::RealDataRecord& record) {
  OrderNotice notice;
  // The highest index read below is 18, so this check covers each access. A shorter block gives
  // nine empty texts, not a partial notice.
  if (record.blocks.size() < 2 || record.blocks[1].size() < kNoticeFields) return notice;
  const std::vector<std::string>& f = record.blocks[1];
  notice = {f[0], f[1], winport::Trim(f[5]), f[7], f[8], f[9], winport::Trim(f[11]), f[17], f[18]};
  return notice;
}

}  // namespace

void RegisterOrderNotices(winport::HWND window) {
  terminal::CommRemoveContract(window, terminal::kRealOrderNotice, {"ALL"}, {"0"});
  auto registration = std::make_unique<terminal::RealRegistration>();
  registration->kinds = {"ALL"};
  registration->keys = {"0"};
  terminal::CommSetBrod(window, terminal::kRealOrderNotice, std::move(registration));
}

void ProcessRealFill(const terminal::RealDataRecord* record) {
  TP_LOG(u8"[ 실시간 체결 ]");
  if (!record) {
    TP_LOG(u8"LPARAM ==> NULL");
    return;
  }
  const OrderNotice n = ReadOrderNotice(*record);
  TP_LOG(u8"State[%s] 주문#[%s] 계좌#[%s] 수량[%s] 단가[%s] 체결[%s] 체결가[%s] 미체결[%s] 원주문#[%s]", n.state.c_str(),
         n.order_number.c_str(), n.account.c_str(), n.quantity.c_str(), n.price.c_str(), n.filled.c_str(),
         n.fill_price.c_str(), n.unfilled.c_str(), n.original_order.c_str());
  terminal::COrderListManager& orders = terminal::COrderListManager::Instance();
  terminal::CRequestOrder* order = orders.GetOrderData(n.order_number, n.account);
  if (!order) {
    TP_LOG(u8"주문번호 못찾음");
    return;
  }
  // The trip through an integer drops leading zeros, so "0001234" is kept as "1234"; the lookups
  // go on using the text as received.
  order->m_strOrderNo = winport::Format("%d", winport::ToInt(n.order_number));
  order->m_strQuantity = n.quantity;
  order->m_strPrice = n.price;
  order->m_strData6 = n.filled;
  order->m_strData7 = n.fill_price;
  order->m_strData8 = n.unfilled;
  order->m_strOrgOrderNo = winport::Format("%d", winport::ToInt(n.original_order));
  terminal::CAutoReOrderManager& reorders = terminal::CAutoReOrderManager::Instance();
  // Needs `order` alive, so it has to run ahead of take_off.
  const auto settle = [&](const char8_t* status, int result, const char8_t* message) {
    order->m_strData5 = cp949(status);
    order->SetRequestReqult(result);
    order->SetRequestMsg(cp949(message));
    terminal::CUserDataMng::Instance().AddRealFilled(*order);
  };
  const auto take_off = [&] {
    orders.DeleteOrder(n.order_number, n.account);  // `order` is gone from here on
    reorders.DeleteReOrder(n.order_number, n.account);
  };
  // A state that is neither a fill nor a refusal leaves the fields above refreshed, with no log
  // entry and no deletion.
  if (n.state == cp949(u8"체결")) {
    // The notice's own unfilled quantity says whether the fill is complete;
    // a notice without one is judged by ordered against filled quantity.
    const bool has_unfilled = !winport::Trim(n.unfilled).empty();
    // m_strQuantity already holds this notice's quantity. With 10 ordered, 4 filled and a blank
    // unfilled text, 10 - 4 leaves 6 and the fill is partial; an unfilled text of "0" finishes the
    // order.
    const int remain = has_unfilled ? winport::ToInt(n.unfilled)
                                    : winport::ToInt(order->m_strQuantity) - winport::ToInt(n.filled);
    const bool partly = remain > 0;
    settle(partly ? u8"일부체결" : u8"체결확인", 1, u8"체결확인되었습니다.");
    if (partly) {
      const std::string remain_text = winport::Format("%d", remain);
      // The order stays in the list so that its later notices still find it; its re-order entry is
      // given the remainder.
      reorders.UpdateReOrderInfo(n.order_number, n.account, remain_text);
      TP_LOG(u8"일부체결로 재주문 내역수정 >>> UpdateReOrderInfo(strOrderNo[%s], strAccount[%s], strNotContQty[%s])",
             n.order_number.c_str(), n.account.c_str(), remain_text.c_str());
    } else {
      take_off();
    }
  } else if (n.state == cp949(u8"거부")) {
    settle(u8"접수실패", 0, u8"주문거부되었습니다.");  // a refused order is no accepted one
    take_off();
  }
}

}  // namespace tradepilot
