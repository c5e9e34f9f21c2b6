// Real-time data of the view: the quote subscriptions and snapshot request,
// quote records into the data store's quote cache, and the order notices
// that settle sent orders, the order log and the re-order entries.
#include "quote_tr.h"
#include "screen_log.h"
#include "terminal/commgate/commgate.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/sise_data.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "tradepilot_view.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using winport::cp949;

std::unique_ptr<terminal::RealRegistration> Registration(std::string kind, std::string key) {
  auto registration = std::make_unique<terminal::RealRegistration>();
  registration->kinds = {std::move(kind)};
  registration->keys = {std::move(key)};
  return registration;
}

// The fields of an order notice's second block the fill handling reads.
struct OrderNotice {
  std::string account, order_number, state, quantity, price, unfilled, original_order, fill_price, filled;
};

// The highest index read is 18, but a block of fewer than 24 fields is refused as a whole.
constexpr std::size_t kNoticeFields = 24;

// A record without a full second block gives a notice with all fields empty. Its empty state
// matches neither state that ProcessRealFill settles.
OrderNotice ReadOrderNotice(const terminal::RealDataRecord& record) {
  OrderNotice notice;
  if (record.blocks.size() < 2 || record.blocks[1].size() < kNoticeFields) return notice;
  const std::vector<std::string>& f = record.blocks[1];
  // Filled by position, so this list must follow the member order of OrderNotice. The state is
  // trimmed because it is later compared for equality, where padding would make it miss.
  notice = {f[0], f[1], winport::Trim(f[5]), f[7], f[8], f[9], winport::Trim(f[11]), f[17], f[18]};
  return notice;
}

}  // namespace

// The entries made here are what RequestAllQuotes walks, so a symbol added to a strategy later is
// missing from the snapshot until it has an entry too.
void TradepilotView::RegisterStrategySymbols() {
  terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  for (int i = 0; i < strategies.GetCount(); ++i) {
    const terminal::CStrategyData* strategy = strategies.GetStrategy(strategies.GetStrategyName(i));
    if (!strategy) continue;
    terminal::CSiseDataManager::Instance().AddSiseData(strategy->Symbol);
    TP_LOG(u8"시세 등록 Symbol:[%s]", strategy->Symbol.c_str());
  }
}

void TradepilotView::RegisterOrderNotices() {
  // The earlier registration is withdrawn first, so calling this again does not stack a second one
  // on the same window.
  terminal::CommRemoveContract(hwnd(), terminal::kRealOrderNotice, {"ALL"}, {"0"});
  terminal::CommSetBrod(hwnd(), terminal::kRealOrderNotice, Registration("ALL", "0"));
}

void TradepilotView::RequestAllQuotes() {
  const terminal::SiseDataMap* cached = terminal::CSiseDataManager::Instance().GetSiseDataList();
  if (!cached) return;
  for (const auto& [code, entry] : *cached) {
    if (entry) m_vecSiseCodes.push_back(CodeBuffer(code));
  }
  RequestQuotes(m_vecSiseCodes);
}

// Sends one descriptor however many codes there are; the codes share its query text. The request
// list is moved into the call and must not be used afterwards.
void TradepilotView::RequestQuotes(std::vector<std::string> codes) {
  terminal::TrRequestList requests;
  requests.push_back(BuildQuoteRequest(hwnd(), m_nMajorID, codes));
  terminal::CommRequestData(hwnd(), std::move(requests), 0, 0, -1, 1);
}

// Each row's prices are stored before its code is subscribed, so real-time records that arrive
// during CommReal find the snapshot already in the cache and replace it with newer values.
int TradepilotView::OnQuoteReply(const terminal::TR_REPLY_INFO* reply) {
  if (!reply) return 0;
  const std::vector<std::vector<std::string>> rows = reply->rows;  // subscribing may deliver messages
  for (const std::vector<std::string>& row : rows) {
    if (const std::optional<std::string> code = ApplyQuoteRow(row)) CommReal(*code);
  }
  return 0;
}

void TradepilotView::CommReal(const std::string& code) {
  TP_LOG(u8"CommReal Symbol=[%s]", code.c_str());
  // Removed first, so a code is never subscribed twice.
  terminal::CommRemoveBrodPart(hwnd(), terminal::kRealQuote, {code});
  terminal::CommSetBrod(hwnd(), terminal::kRealQuote, Registration(std::string(kQuoteRecordKinds), code));
  TP_LOG(u8"CommReal End");
}

void TradepilotView::RemoveQuoteRegistration(const std::string& code) {
  terminal::CommRemoveBrodPart(hwnd(), terminal::kRealQuote, {CodeBuffer(code)});
}

winport::LRESULT TradepilotView::OnRealData(const char* key) {
  if (!hwnd() || !key) return 0;
  const std::string copy = CodeBuffer(key);
  const std::string_view real_key(copy.c_str());
  if (real_key.empty()) return 0;
  terminal::RealDataRecord record;
  std::vector<std::string> unused;
  // `record` starts without blocks, so if the call fills nothing in, the size test below drops the
  // event.
  terminal::CommGetRealData(hwnd(), {copy}, &unused, &record);
  if (record.blocks.size() >= 2) ApplyQuoteRecord(real_key[0], real_key.substr(1), record.blocks[1]);
  return 0;
}

winport::LRESULT TradepilotView::OnRealOrder(winport::WPARAM kind, const terminal::RealDataRecord* record) {
  if (!hwnd()) return 0;
  // `kind` holds a character code: '0' is 48, and a numeric 0 would not match.
  if (kind == '0') ProcessRealFill(record);  // balances ('1') and special signals ('3') are not this screen's
  return 0;
}

// Brings a sent order up to date from a notice. The order is looked up by number and account, its
// fields are overwritten, and a fill or refusal is then settled; a notice in any other state
// changes just the fields. Orders missing from the list are logged and otherwise ignored.
void TradepilotView::ProcessRealFill(const terminal::RealDataRecord* record) {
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
  CRequestOrder* order = orders.GetOrderData(n.order_number, n.account);
  if (!order) {
    TP_LOG(u8"주문번호 못찾음");
    return;
  }
  order->m_strOrderNo = winport::Format("%d", winport::ToInt(n.order_number));
  // Overwritten before the remainder is worked out, so the fallback below subtracts from the
  // notice's quantity rather than the one the order was sent with.
  order->m_strQuantity = n.quantity;
  order->m_strPrice = n.price;
  order->m_strData6 = n.filled;
  order->m_strData7 = n.fill_price;
  order->m_strData8 = n.unfilled;
  order->m_strOrgOrderNo = winport::Format("%d", winport::ToInt(n.original_order));
  terminal::CAutoReOrderManager& reorders = terminal::CAutoReOrderManager::Instance();
  // Records the outcome on the order and passes it to the user data. It reads through `order`, so
  // it has to run before take_off.
  const auto settle = [&](const char8_t* status, int result, const char8_t* message) {
    order->m_strData5 = cp949(status);
    order->SetRequestReqult(result);
    order->SetRequestMsg(cp949(message));
    terminal::CUserDataMng::Instance().AddRealFilled(*order);
  };
  // Works from the number and account in `n`, which is a separate copy and stays valid after the
  // order is deleted.
  const auto take_off = [&] {
    orders.DeleteOrder(n.order_number, n.account);  // `order` is gone from here on
    reorders.DeleteReOrder(n.order_number, n.account);
  };
  if (n.state == cp949(u8"체결")) {
    // The notice's own unfilled quantity says whether the fill is complete;
    // a notice without one is judged by ordered against filled quantity.
    const bool has_unfilled = !winport::Trim(n.unfilled).empty();
    // An unfilled "3" leaves 3 open. With a blank one, 10 ordered and 4 filled leave 6, a partial
    // fill, while 10 and 10 leave 0, a complete one.
    const int remain = has_unfilled ? winport::ToInt(n.unfilled)
                                    : winport::ToInt(order->m_strQuantity) - winport::ToInt(n.filled);
    // Zero or less counts as complete, so a filled quantity above the ordered one also takes the
    // order off.
    const bool partly = remain > 0;
    settle(partly ? u8"일부체결" : u8"체결확인", 1, u8"체결확인되었습니다.");
    if (partly) {
      const std::string remain_text = winport::Format("%d", remain);
      // The order stays in the list for further fills, and its re-order entry is cut down to what
      // is still open, so that a re-order does not repeat the filled part.
      reorders.UpdateReOrderInfo(n.order_number, n.account, remain_text);
      TP_LOG(u8"일부체결로 재주문 내역수정 >>> UpdateReOrderInfo(strOrderNo[%s], strAccount[%s], strNotContQty[%s])",
             n.order_number.c_str(), n.account.c_str(), remain_text.c_str());
    } else {
      take_off();
    }
  } else if (n.state == cp949(u8"거부")) {
    settle(u8"접수실패", 0, u8"주문거부되었습니다.");  // a refused order is no accepted one
    // The re-order entry goes as well, so a refused order leaves nothing behind to be re-ordered.
    take_off();
  }
}

}  // namespace tradepilot
