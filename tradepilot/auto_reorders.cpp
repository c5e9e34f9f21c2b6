/*
 * Follows up a batch of orders with timed modifies of whatever is still unfilled. SetAutoReOrder
 * stores the batch under a timer id and starts the timer; when it fires, OnTimer finds the entry
 * by that id and SendAutoReOrder moves it one step on. The modify step starts the timer again for
 * the final step, which starts none. Each modify is registered under an order key, queued for
 * sending and appended to the entry, so that the final step can modify it in turn once it has an
 * order number.
 */
#include "auto_reorders.h"

#include "order_account.h"
#include "order_sender.h"
#include "order_util.h"
#include "screen_log.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/sise_data.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using terminal::CAutoReOrderInfo;
using terminal::COrderInfo;
using winport::cp949;

// Compared with entry.Step after SendAutoReOrder has raised it, so an entry must arrive with Step
// 1 to run the modify step and with 2 to run the final one.
constexpr int kModifyStep = 2;
constexpr int kFinalStep = 3;

// The quote kind of a price basis: 0 the current price, "상대N호가" the
// N-th price of the group that faces the order (the second group for a sell,
// the first for a buy); nothing for any other basis.
std::optional<int> QuoteKind(const std::string& basis, int side) {
  if (basis == cp949(u8"현재가")) return 0;
  for (int n = 1; n <= 5; ++n) {
    // For "상대3호가" a sell (side 1) gives 8 and any other side gives 3.
    if (basis == cp949(u8"상대") + std::to_string(n) + cp949(u8"호가")) return side == 1 ? n + 5 : n;
  }
  return std::nullopt;
}

// The modify of `order` at `price`, registered under no key yet.
std::unique_ptr<CRequestOrder> BuildModify(const CAutoReOrderInfo& entry, const COrderInfo& order,
                                           const std::string& order_type, const std::string& price) {
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  auto request = std::make_unique<CRequestOrder>();
  request->SetDefaultData(order.m_strCode, DerivativeTypeText(), "", config.GetSecurities(), config.GetUserId());
  request->m_strTradeType = cp949(u8"정정");
  // Going through an integer drops leading zeros: "00123" becomes "123".
  request->m_strOrgOrderNo = winport::Format("%d", winport::ToInt(order.OrderNo));
  const OrderAccount sent_as(order.m_strAccount);
  request->m_strAccount = sent_as.number;
  request->m_strAccountName = terminal::VQLink_GetAccountName(order.m_strAccount, 1);
  request->m_strPassword = sent_as.password;
  request->m_strCode = order.m_strCode;
  request->m_strAutoType = cp949(u8"자동정정");
  request->m_strSystem = entry.m_strStrategy;
  request->m_strPriceType = order_type;
  request->m_strPrice = price;
  // Only the quantity still open is modified, not the quantity first ordered.
  request->m_strQuantity = order.RemainQty;
  request->m_strOrderTime = terminal::CurrentTimeText();
  return request;
}

// The entry's element of a modify that was sent: no number until the server
// accepts it.
std::unique_ptr<COrderInfo> ModifyElement(const CRequestOrder& request, const COrderInfo& modified) {
  // OrderNo is left unset, which makes Modifiable pass over this element for now.
  auto element = std::make_unique<COrderInfo>();
  element->m_strKey = request.m_strOrderKey;
  element->OrgOrderNo = modified.OrderNo;
  element->m_strAccount = request.m_strAccount;
  element->m_strCode = modified.m_strCode;
  element->RemainQty = request.m_strQuantity;
  element->m_nSide = modified.m_nSide;
  return element;
}

// The entry's element of one ready-order record of the signal's batch.
std::unique_ptr<COrderInfo> BatchElement(const std::string& record) {
  const auto field = [&record](ready_field::Field f) { return winport::Trim(ReadyOrderField(record, f)); };
  auto order = std::make_unique<COrderInfo>();
  order->m_strKey = field(ready_field::kKey);
  order->m_nSide = winport::ToInt(ReadyOrderField(record, ready_field::kAction));
  order->m_strAccount = field(ready_field::kAccount);
  order->m_strCode = field(ready_field::kCode);
  // The number is rewritten without the record's padding, and the whole quantity counts as open at
  // first.
  order->m_strQuantity = winport::Format("%d", winport::ToInt(ReadyOrderField(record, ready_field::kQuantity)));
  order->RemainQty = order->m_strQuantity;
  // The record holds the price in hundredths: 25015 becomes "250.15".
  order->m_strPrice = winport::Format("%.2f", winport::ToDouble(ReadyOrderField(record, ready_field::kPrice)) * 0.01);
  return order;
}

}  // namespace

AutoReOrders::AutoReOrders(const winport::Window& view, std::string media_code)
    : view_(view), media_code_(std::move(media_code)) {}

// Ids run from kFirstTimer to kLastTimer and then start over; the second test also brings a
// starting value below the range into it.
int AutoReOrders::NextTimerId() {
  if (++m_nReOrderTimerID > kLastTimer || m_nReOrderTimerID < kFirstTimer) m_nReOrderTimerID = kFirstTimer;
  return m_nReOrderTimerID;
}

// Takes over the strategy's waits, order types and price bases now, so the later steps read them
// from the entry and not from the strategy.
void AutoReOrders::SetAutoReOrder(int timer_id, const terminal::CStrategyData& strategy, int count,
                                  const std::vector<std::string>& records) {
  auto entry = std::make_unique<CAutoReOrderInfo>(strategy.Name);
  entry->ModifyWait = winport::ToInt(strategy.ReOrderModifyWait);
  entry->m_nSpare = winport::ToInt(strategy.ReOrderSpare);
  entry->m_strModifyOrderType = strategy.ModifyOrderType;
  entry->m_strFinalOrderType = strategy.FinalOrderType;
  entry->m_strModifyPriceType = strategy.ModifyPriceType;
  entry->m_strFinalPriceType = strategy.FinalPriceType;
  // The strategy gives seconds and the timer takes milliseconds: 3 becomes 3000.
  const int wait_ms = winport::ToInt(strategy.ReOrderNewWait) * 1000;
  // Stops at the smaller of the count and the records present, so a count that is too high reads
  // nothing past the end.
  for (int i = 0; i < count && i < std::ssize(records); ++i) {
    entry->Orders.push_back(BatchElement(records[static_cast<std::size_t>(i)]));
  }
  const auto set_id = static_cast<int>(
      winport::SetTimer(view_.hwnd(), static_cast<std::uintptr_t>(timer_id), static_cast<winport::UINT>(wait_ms)));
  // The entry belongs to the manager from here on. Its key must equal the id that OnTimer
  // receives, or the batch is not found again.
  if (terminal::CAutoReOrderManager::Instance().AddReOrder(set_id, std::move(entry))) {
    TP_LOG(u8"<<< 자동재주문 설정 성공 >>> nReOrder_Timer[%d], nReOrderTimerID[%d], nReOrderTime[%d]", count,
           timer_id, wait_ms);
  } else {
    TP_LOG(u8"<<< 자동재주문 설정 실패 >>> nReOrder_Timer[%d], nReOrderTimerID[%d], nReOrderTime[%d]", count,
           timer_id, wait_ms);
  }
}

void AutoReOrders::OnTimer(int timer_id) {
  // A window timer repeats until it is killed. This has to come before the send, because the
  // modify step sets the same id again and a later kill would cancel the wait for the final step.
  winport::KillTimer(view_.hwnd(), static_cast<std::uintptr_t>(timer_id));
  if (CAutoReOrderInfo* entry = terminal::CAutoReOrderManager::Instance().GetReOrderInfo(timer_id)) {
    TP_LOG(u8"<<< 자동재주문 전송>>> 키[%d]", timer_id);
    SendAutoReOrder(*entry, timer_id);
  } else {
    TP_LOG(u8"<<< 자동재주문 키 못찾음 >>> nIDEvent[%d]", timer_id);
  }
}

// Sends one step's modifies for the entry's open orders. An element that has no number, nothing
// left or no usable quote is skipped without stopping the others.
void AutoReOrders::SendAutoReOrder(CAutoReOrderInfo& entry, int timer_id) {
  ++entry.Step;
  const std::optional<Step> step = BeginStep(entry, timer_id);
  if (!step) return;  // an entry past its final step sends nothing
  // Shared by the whole step: a limit step refreshes the price for each element, while any other
  // order type sends the initial one unchanged.
  StepPrice price;
  // Elements appended below are visited too; having no number yet, they are skipped.
  for (std::size_t i = 0; i < entry.Orders.size(); ++i) {
    const COrderInfo* element = entry.Orders[i].get();
    if (!element || !Modifiable(*element)) continue;
    const COrderInfo modified = *element;  // appending may move the elements
    if (step->limit && !QuotePrice(*step, modified, price)) continue;
    SendModify(entry, timer_id, i, modified, *step, price.price);
  }
  // The loop only queues records; they are sent together once it is done.
  terminal::CReadyOrderInfoManager::Instance().SendReadyOrder();
}

// Chooses the order type and price basis for the entry's current step, or returns nothing when the
// step is neither of the two.
std::optional<AutoReOrders::Step> AutoReOrders::BeginStep(const CAutoReOrderInfo& entry, int timer_id) const {
  Step step;
  if (entry.Step == kModifyStep) {
    step.order_type = entry.m_strModifyOrderType;
    step.price_basis = entry.m_strModifyPriceType;
    const int wait_ms = entry.ModifyWait * 1000;
    // Uses the same timer id again, since the manager knows the entry by it.
    const auto set_id = static_cast<int>(winport::SetTimer(view_.hwnd(), static_cast<std::uintptr_t>(timer_id),
                                                           static_cast<winport::UINT>(wait_ms)));
    TP_LOG(u8"<< 정정 재주문 >> 대기시간[%d] Timer_ID[%d] strOrderType[%s] strPriceType[%s]", wait_ms, set_id,
           step.order_type.c_str(), step.price_basis.c_str());
  } else if (entry.Step == kFinalStep) {
    step.order_type = entry.m_strFinalOrderType;
    step.price_basis = entry.m_strFinalPriceType;
    TP_LOG(u8"<< 최종 재주문 >> strOrderType[%s] strPriceType[%s]", step.order_type.c_str(),
           step.price_basis.c_str());
  } else {
    return std::nullopt;
  }
  // Only a limit order (지정가) needs a price looked up from the quotes.
  step.limit = step.order_type == cp949(u8"지정가");
  return step;
}

// An empty or zero order number is passed over silently, as the server has not numbered that
// order; a numbered order with nothing left is logged.
bool AutoReOrders::Modifiable(const COrderInfo& order) {
  if (winport::ToInt(order.OrderNo) == 0) return false;
  if (winport::ToInt(order.RemainQty) > 0) return true;
  // A modify of quantity 0 would be refused: there is nothing left to order.
  TP_LOG(u8"자동정정 잔량없음, 주문안냄 종목코드[%s] 원주문번호[%s] 잔량[%s]", order.m_strCode.c_str(),
         order.OrderNo.c_str(), order.RemainQty.c_str());
  return false;
}

bool AutoReOrders::QuotePrice(const Step& step, const COrderInfo& order, StepPrice& price) {
  // An unknown basis leaves the quote kind as it was instead of failing.
  price.quote_kind = QuoteKind(step.price_basis, order.m_nSide).value_or(price.quote_kind);
  price.price = terminal::CSiseDataManager::Instance().GetSiseData(order.m_strCode, price.quote_kind);
  if (winport::ToDouble(price.price) > 0) return true;
  // A limit order at price 0 would be refused, or worse, filled at any price.
  TP_LOG(u8"자동정정 시세없음, 주문안냄 종목코드[%s] 원주문번호[%s] 시세구분[%d]", order.m_strCode.c_str(),
         order.OrderNo.c_str(), price.quote_kind);
  return false;
}

// Registers, queues and records one modify. The key is set first because the ready-order record
// and the new element are both built from the request that carries it.
void AutoReOrders::SendModify(CAutoReOrderInfo& entry, int timer_id, std::size_t index, const COrderInfo& order,
                              const Step& step, const std::string& price) {
  std::unique_ptr<CRequestOrder> request = BuildModify(entry, order, step.order_type, price);
  const std::string key = terminal::COrderListManager::Instance().GetOrderKey();
  request->m_strOrderKey = key;
  std::string record = BuildReadyOrderRecord(*request, media_code_);
  // Built before AddOrder, since the request is moved away there and cannot be read afterwards.
  std::unique_ptr<COrderInfo> element = ModifyElement(*request, order);
  TP_LOG(u8"SendAuto ReOrder >> [%d]번째 종목코드[%s] 계좌[%s] OrderType[%s] 매매구분[%s] 주문가[%s] 주문량[%s]",
         static_cast<int>(index), order.m_strCode.c_str(), request->m_strAccount.c_str(),
         request->m_strPriceType.c_str(), request->m_strTradeType.c_str(),
         std::string(ReadyOrderField(record, ready_field::kPrice)).c_str(), request->m_strQuantity.c_str());
  // Registration comes before queueing, so a modify without a key leaves neither a queued record
  // nor an element in the entry.
  if (terminal::COrderListManager::Instance().AddOrder(
          key, std::make_unique<terminal::CRequestData>(std::move(request))) == 0) {
    return;  // no key was free: nothing to wait for a reply of
  }
  TP_LOG(u8"====== 자동정정주문 Key[%s], 원주문번호[%05d]", key.c_str(), winport::ToInt(order.OrderNo));
  QueueReadyOrder(view_.hwnd(), terminal::KeyValue(key), std::move(record));
  // Appended only after the record is queued, and before the update below so that the manager is
  // handed the entry with the new element in it.
  entry.Orders.push_back(std::move(element));
  terminal::CAutoReOrderManager::Instance().UpdateReOrder(timer_id, &entry);
}

}  // namespace tradepilot
