// Quick orders of the order-status page: the utility library's one-order
// dialogs, and the registration of the order they sent.
#include "screen_log.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/quick_order.h"
#include "terminal/utilbox/util.h"
#include "tradepilot_view.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using winport::cp949;

constexpr int kQuickOrderFlags = 0x4000;
constexpr std::int16_t kTradeStationKind = 14;

// Price type texts by their index in the quick-order record.
const char8_t* const kPriceTypeTexts[] = {u8"지정가", u8"시장가", u8"조건부지정가"};

// Exact comparison: u8"시장가" gives 1. Text that matches no entry gives 0, the index of the first
// entry, so a caller cannot tell an unknown type from that one.
std::int32_t PriceTypeIndex(const std::string& text) {
  for (std::int32_t i = 0; i < 3; ++i) {
    if (text == cp949(kPriceTypeTexts[i])) return i;
  }
  return 0;
}

void CloseQuickDialog(winport::HWND dialog) { winport::SendMessage(dialog, winport::WM_DESTROY); }

}  // namespace

// Fills one record from the row's texts, picks the dialog by the action and hands it the encoded
// record with the account's saved password. An action outside the four known ones opens nothing.
// The outcome is not known here; OnQuickOrderResult handles it.
void TradepilotView::OpenQuickOrder(const std::string& action, const std::string&, const std::string& price_type,
                                    const std::string& account, const std::string& code, const std::string&,
                                    const std::string& order_number, const std::string&, const std::string& price,
                                    const std::string& quantity) {
  // Kept beyond this call because OnQuickOrderResult passes it to CheckQuickOrder as the title of
  // its message boxes.
  m_strQuickAction = action;
  const std::string password = terminal::VQLink_GetAccountSavePassword(account);
  terminal::tagFU_JUMUN_WND_INFO info;
  info.hWnd = hwnd();
  info.nKind = kTradeStationKind;
  info.account = account;
  info.code = code;
  info.password = password;
  info.nPriceType = PriceTypeIndex(price_type);
  info.nValRadio = 1;
  info.fPrice = static_cast<float>(winport::ToDouble(price));
  info.nQtyDirect = 1;
  info.nQuantity = winport::ToInt(quantity);
  TP_LOG(u8"미니주문 호출 ");
  TP_LOG(u8"트레이드 스테이션 구분 :[%d]", info.nKind);
  TP_LOG(u8"계좌 :[%s]", account.c_str());
  TP_LOG(u8"Symbol :[%s]", code.c_str());
  TP_LOG(u8"주문설정 사용여부 :[%d]", info.nUseOrderSetting);
  TP_LOG(u8"자동주문 여부 :[%d]", info.nAutoOrder);
  TP_LOG(u8"nValRadio :[%d]", info.nValRadio);
  TP_LOG(u8"입력한 가격 :[%.2f]", static_cast<double>(info.fPrice));
  TP_LOG(u8"수량직접입력 구분값 :[%d]", info.nQtyDirect);
  TP_LOG(u8"입력한 수량 :[%d]", info.nQuantity);
  TP_LOG(u8"매도매수 :[%s]", action.c_str());
  // Stays null for an unknown action, which is what skips the encoding and the call below.
  int (*open)(int, const winport::BYTE*, const char*) = nullptr;
  if (action == cp949(u8"매수")) {
    open = terminal::vqdlg_FuBuyOrderDlg;
  } else if (action == cp949(u8"매도")) {
    open = terminal::vqdlg_FuSellJumunDlg;
  } else if (action == cp949(u8"정정")) {
    // Modify and cancel refer to an existing order, so they carry its number; buy and sell leave
    // the field as the record was made.
    info.orderNo = order_number;
    open = terminal::vqdlg_FuUpdateOrderDlg;
  } else if (action == cp949(u8"취소")) {
    info.orderNo = order_number;
    open = terminal::vqdlg_FuCancelOrderDlg;
  } else {
    m_strQuickAction.clear();
  }
  if (open) {
    const terminal::JumunWndInfoBytes record = terminal::EncodeJumunWndInfo(info);
    open(kQuickOrderFlags, record.data(), password.c_str());
  }
  TP_LOG(u8"미니주문 호출  End ");
}

// Turns a dialog's result record into a registered order. Returns 1 once the order is in the
// lists, and 0 for a missing or undecodable record, an unknown action, a result without an order
// number or a failed check.
winport::LRESULT TradepilotView::OnQuickOrderResult(const winport::BYTE* record) {
  TP_LOG(u8"미니주문  확인");
  if (!record) return 0;
  // The span is built on a bare pointer, so the sender must supply at least kJumunWndInfoSize
  // readable bytes.
  const std::optional<terminal::tagFU_JUMUN_WND_INFO> result =
      terminal::DecodeJumunWndInfo(std::span<const winport::BYTE>(record, terminal::kJumunWndInfoSize));
  if (!result) return 0;
  // The result carries the action in nKind, the field in which OpenQuickOrder sent the fixed
  // kTradeStationKind.
  const int action = result->nKind;
  TP_LOG(u8"미니주문  - 매도매수 [%d]", action);
  // A buy or sell has no original order and keeps "0" here; modify and cancel replace it with the
  // number of the order they act on.
  std::string target = "0";
  std::string number;
  if (action == terminal::kQuickBuy || action == terminal::kQuickSell) {
    // Going through an integer drops padding, so "0001234" becomes "1234", the same form
    // ProcessRealFill writes into an order.
    number = winport::Format("%d", winport::ToInt(result->orderNo));
    TP_LOG(u8"미니주문  - 매도매수 주문번호:[%s]", number.c_str());
    if (winport::ToInt(number) <= 0) {
      TP_LOG(u8"매도,매수주문 전송실패 ==> 주문번호 없음 ");
      CloseQuickDialog(result->hWnd);
      return 0;
    }
  } else if (action == terminal::kQuickModify || action == terminal::kQuickCancel) {
    // Here orderNo is the order acted on and newOrderNo the number given to the modify or cancel
    // itself, so the success test looks at the latter.
    target = winport::Format("%d", winport::ToInt(result->orderNo));
    number = winport::Format("%d", winport::ToInt(result->newOrderNo));
    TP_LOG(u8"미니주문 - 정정,취소 주문번호:[%s]", number.c_str());
    if (winport::ToInt(number) <= 0) {
      TP_LOG(u8"정정,취소주문 실패 ==> 주문번호 없음 ");
      CloseQuickDialog(result->hWnd);
      return 0;
    }
  } else {
    return 0;
  }

  // Indexed directly by the action, so the four kQuick constants must be 0 to 3 in the order buy,
  // sell, modify, cancel. The branches above have already turned away every other value.
  static const char8_t* const kTradeTypes[] = {u8"매수", u8"매도", u8"정정", u8"취소"};
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  auto order = std::make_unique<CRequestOrder>();
  // The record holds the price in hundredths: 25135 becomes "251.35".
  const std::string price = winport::Format("%.2f", result->nResultPrice * 0.01);
  order->SetDefaultData(result->code, cp949(u8"선물/옵션"), price, config.GetSecurities(), config.GetUserId());
  order->m_strTradeType = cp949(kTradeTypes[action]);
  order->m_strAccount = result->account;
  order->m_strPassword = terminal::VQLink_GetAccountSavePassword(result->account);
  order->m_strCode = result->code;
  order->m_strQuantity = winport::Format("%d", result->nResultQuantity);
  order->m_strPrice = price;
  // An index outside 0 to 2 leaves the price type unset here; CheckQuickOrder then asks for a
  // price unless the type already reads as market.
  if (result->nPriceType >= 0 && result->nPriceType <= 2) order->m_strPriceType = cp949(kPriceTypeTexts[result->nPriceType]);
  order->m_strAutoType = cp949(u8"수동");
  order->m_strOrderTime = terminal::CurrentTimeText();
  if (CheckQuickOrder(m_strQuickAction, *order) == 0) return 0;

  // Taken after the check, so an order that fails it uses up no key.
  const std::string key = terminal::COrderListManager::Instance().GetOrderKey();
  order->m_strOrderKey = key;
  order->m_strOrgOrderNo = target;
  order->m_strOrderNo = number;
  order->SetRequestMsg(result->message);
  terminal::CUtil::DisplayMessage(result->message, 0);
  order->SetRequestReqult(1);
  // The move below empties `order`, so the later steps work through this reference. It holds as
  // long as the order list keeps the request.
  CRequestOrder& kept = *order;
  terminal::COrderListManager::Instance().AddOrder(key, std::make_unique<terminal::CRequestData>(std::move(order)));
  terminal::CUserDataMng::Instance().AddOrder(kept);
  // The order acted on no longer needs its re-order entry. If order 1201 is modified and the
  // change gets number 1305, the entry under 1201 is the one deleted.
  terminal::CAutoReOrderManager::Instance().DeleteReOrder(kept.m_strOrgOrderNo, kept.m_strAccount);
  TP_LOG(u8"미니주문 결과 : key [%s] 주문번호[%s] 원주문번호[%s] 구분[%s] 종목코드[%s] ", key.c_str(),
         kept.m_strOrderNo.c_str(), kept.m_strOrgOrderNo.c_str(), kept.m_strTradeType.c_str(), kept.m_strCode.c_str());
  TP_LOG(u8"미니주문 결과 : Account [%s] OrderType[%s] 매매구분[%s] 주문가[%s] 주문량[%s]", kept.m_strAccount.c_str(),
         kept.m_strPriceType.c_str(), kept.m_strTradeType.c_str(), kept.m_strPrice.c_str(),
         kept.m_strQuantity.c_str());
  CloseQuickDialog(result->hWnd);
  return 1;
}

// Works out all five conditions first, then reports the first that fails in table order, so the
// user sees one message at a time. Returns 1 when all hold.
int TradepilotView::CheckQuickOrder(const std::string& action, const CRequestOrder& order) {
  // A market order needs no price: "0.00" passes with u8"시장가" but fails with u8"지정가".
  const bool market = order.m_strPriceType == cp949(u8"시장가");
  const struct {
    bool ok;
    const char8_t* text;
  } checks[] = {
      {!order.m_strAccount.empty(), u8"계좌번호가 입력되지 않았습니다."},
      {!order.m_strPassword.empty(), u8"비밀번호가 입력되지 않았습니다."},
      {!order.m_strCode.empty(), u8"종목코드가 입력되지 않았습니다."},
      {!order.m_strQuantity.empty() && winport::ToInt(order.m_strQuantity) > 0, u8"주문수량이 입력되지 않았습니다."},
      {market || (!order.m_strPrice.empty() && winport::ToDouble(order.m_strPrice) > 0),
       u8"주문가격이 입력되지 않았습니다."},
  };
  for (const auto& check : checks) {
    if (check.ok) continue;
    winport::MessageBox(hwnd(), cp949(check.text), action, winport::MB_ICONINFORMATION);
    return 0;
  }
  return 1;
}

}  // namespace tradepilot
