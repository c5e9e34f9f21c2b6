// The view's timers: the daily forced square, the replay of waiting signals,
// the one-shot link-mode check and the automatic re-order steps of a batch
// (a modify to a fresh price, then a final one).
#include "batch_square_all_dlg.h"
#include "order_sender.h"
#include "order_util.h"
#include "screen_log.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/sise_data.h"
#include "terminal/userstore/strategy_data.h"
#include "tradepilot_view.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using winport::cp949;

// Splits the id range: OnTimer treats ids from here up as automatic re-orders and smaller ones as
// the view's other timers, so an id given to SetAutoReOrder must not be below it.
constexpr std::uintptr_t kFirstReOrderTimer = 10000;
// Compared with the entry's step after SendAutoReOrder has raised it: an entry has to stand at 1
// when its first timer fires for that to be the modify, and at 2 for the final order.
constexpr int kModifyStep = 2;
constexpr int kFinalStep = 3;

// The quote kind of a price basis: 0 the current price, "상대N호가" the
// N-th price of the group that faces the order (the second group for a sell,
// the first for a buy); nothing for any other basis.
std::optional<int> QuoteKind(const std::string& basis, int side) {
  if (basis == cp949(u8"현재가")) return 0;
  for (int n = 1; n <= 5; ++n) {
    // Kinds 1 to 5 are the first group and 6 to 10 the second. "상대3호가" gives 8 for a sell (side 1)
    // and 3 for any other side.
    if (basis == cp949(u8"상대") + std::to_string(n) + cp949(u8"호가")) return side == 1 ? n + 5 : n;
  }
  return std::nullopt;
}

}  // namespace

// Sorts a timer by its id. The forced-square check returns before the log line, so its repeated
// ticks do not fill the log. Every other id is first offered to ReplayWaitingSignal, and only what
// that declines is split at kFirstReOrderTimer.
void TradepilotView::OnTimer(std::uintptr_t timer_id) {
  const int id = static_cast<int>(timer_id);
  if (timer_id == kForcedSquareTimer) {
    m_strTimerText = terminal::CurrentTimeText().substr(8, 4);  // "%H%M"
    CheckForcedSquare(m_strTimerText);
    return;
  }
  TP_LOG(u8"<<< OnTimer >>> nIDEvent:[%d]", id);
  if (ReplayWaitingSignal(timer_id)) return;
  if (timer_id < kFirstReOrderTimer) {
    if (id == m_nTSMatchingTimer) {
      // A window timer repeats until it is killed. Stopping it before ShowTSMatching makes it
      // one-shot and keeps it from firing again while that call is still running.
      winport::KillTimer(hwnd(), timer_id);
      m_nTSMatchingTimer = -1;
      ShowTSMatching();
    } else {
      TP_LOG(u8"<<< OnTimer 타이머 아이디로 키 못찾음 >>> nIDEvent[%d]", id);
    }
    return;
  }
  // Must come before SendAutoReOrder, which may set a timer with the same id for the final step;
  // killing it afterwards would cancel that new wait.
  winport::KillTimer(hwnd(), timer_id);
  if (terminal::CAutoReOrderInfo* entry = terminal::CAutoReOrderManager::Instance().GetReOrderInfo(id)) {
    TP_LOG(u8"<<< 자동재주문 전송>>> 키[%d]", id);
    SendAutoReOrder(*entry, id);
  } else {
    TP_LOG(u8"<<< 자동재주문 키 못찾음 >>> nIDEvent[%d]", id);
  }
}

// Window handles are kept instead of dialog pointers because the dialogs delete themselves and a
// stored pointer would dangle. A handle that does not lead to a CBatchSquareAllDlg fails the cast
// and is left out.
std::vector<CBatchSquareAllDlg*> TradepilotView::forced_square_dialogs() const {
  std::vector<CBatchSquareAllDlg*> open;
  for (winport::HWND window : forced_square_windows_) {
    if (auto* dialog = dynamic_cast<CBatchSquareAllDlg*>(winport::FromHandle(window))) open.push_back(dialog);
  }
  return open;
}

void TradepilotView::CheckForcedSquare(const std::string& now) {
  terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  for (int i = 0; i < strategies.GetCount(); ++i) {
    terminal::CStrategyData* strategy = strategies.GetStrategy(strategies.GetStrategyName(i));
    // SquaredToday is what limits a strategy to one dialog: without it each later check would open
    // another.
    if (!strategy || strategy->ForcedSquareOn == 0 || strategy->SquaredToday != 0) continue;
    const int hour = winport::ToInt(strategy->ForcedSquareHour);
    const int minute = winport::ToInt(strategy->ForcedSquareMinute);
    // Two padded digits each make the text comparable with `now`: hour 9 and minute 5 give "0905".
    const std::string square_time = winport::Format("%02d%02d", hour, minute);
    TP_LOG(u8"데이트레이딩용 강제청산 [%d] strCurTime[%s] , strSquareTime[%s]", i, now.c_str(), square_time.c_str());
    // Compared as numbers, and a time already past counts as due. With a square time of 1515, a
    // check at 1514 waits, while one at 1515 or 1520 goes ahead, so a missed minute is made up by
    // the next check.
    if (winport::ToInt(square_time) > winport::ToInt(now)) continue;
    const std::string caption = winport::Format("%s - %d:%d", cp949(u8"데이트레이딩용 강제청산").c_str(), hour, minute);
    // The dialog deletes itself once its window is gone.
    auto* dialog = new CBatchSquareAllDlg(hwnd(), strategy->Name, caption);
    // Marked only once the dialog is up, so a square that did not open is
    // tried again at the next check.
    if (!dialog->CreateModeless()) {
      // Without a window the dialog's own clean-up does not come, so it is deleted by hand here.
      delete dialog;
      continue;
    }
    winport::ShowWindow(dialog->hwnd(), winport::SW_SHOW);
    // Handles of closed dialogs are dropped before the new one is added, which keeps the list from
    // growing.
    std::erase_if(forced_square_windows_, [](winport::HWND window) { return !winport::IsWindow(window); });
    forced_square_windows_.push_back(dialog->hwnd());
    // The mark is set on a copy and handed back through UpdateStrategy, so the change goes through
    // the list and not through the borrowed pointer.
    terminal::CStrategyData marked = *strategy;
    marked.SquaredToday = 1;
    strategies.UpdateStrategy(marked.Name, marked);
  }
}

// Copies the strategy's re-order settings and the batch's orders into an entry, then starts the
// wait for the first step. As the entry has its own copies, a later edit of the strategy does not
// alter a re-order already waiting.
void TradepilotView::SetAutoReOrder(int timer_id, const terminal::CStrategyData& strategy, int count,
                                    const std::vector<std::string>& records) {
  auto entry = std::make_unique<terminal::CAutoReOrderInfo>(strategy.Name);
  entry->ModifyWait = winport::ToInt(strategy.ReOrderModifyWait);
  entry->m_nSpare = winport::ToInt(strategy.ReOrderSpare);
  entry->m_strModifyOrderType = strategy.ModifyOrderType;
  entry->m_strFinalOrderType = strategy.FinalOrderType;
  entry->m_strModifyPriceType = strategy.ModifyPriceType;
  entry->m_strFinalPriceType = strategy.FinalPriceType;
  // The setting is in seconds and SetTimer takes milliseconds: "5" becomes 5000.
  const int wait_ms = winport::ToInt(strategy.ReOrderNewWait) * 1000;
  // Bounded by both the count and the records there are, so a count that is too large reads
  // nothing past the end.
  for (int i = 0; i < count && i < std::ssize(records); ++i) {
    const std::string& record = records[static_cast<std::size_t>(i)];
    const auto field = [&record](ready_field::Field f) { return winport::Trim(ReadyOrderField(record, f)); };
    auto order = std::make_unique<terminal::COrderInfo>();
    order->m_strKey = field(ready_field::kKey);
    order->m_nSide = winport::ToInt(ReadyOrderField(record, ready_field::kAction));
    order->m_strAccount = field(ready_field::kAccount);
    order->m_strCode = field(ready_field::kCode);
    // Going through a number drops the field's padding: "0000012" becomes "12".
    order->m_strQuantity = winport::Format("%d", winport::ToInt(ReadyOrderField(record, ready_field::kQuantity)));
    order->RemainQty = order->m_strQuantity;
    // The record holds the price in hundredths without a point: 25050 becomes "250.50".
    order->m_strPrice = winport::Format("%.2f", winport::ToDouble(ReadyOrderField(record, ready_field::kPrice)) * 0.01);
    entry->Orders.push_back(std::move(order));
  }
  // The entry is filed under the id SetTimer returns and OnTimer looks it up by the id that fires,
  // so the two have to be the same number.
  const auto set_id = static_cast<int>(
      winport::SetTimer(hwnd(), static_cast<std::uintptr_t>(timer_id), static_cast<winport::UINT>(wait_ms)));
  if (terminal::CAutoReOrderManager::Instance().AddReOrder(set_id, std::move(entry))) {
    TP_LOG(u8"<<< 자동재주문 설정 성공 >>> nReOrder_Timer[%d], nReOrderTimerID[%d], nReOrderTime[%d]", count,
           timer_id, wait_ms);
  } else {
    TP_LOG(u8"<<< 자동재주문 설정 실패 >>> nReOrder_Timer[%d], nReOrderTimerID[%d], nReOrderTime[%d]", count,
           timer_id, wait_ms);
  }
}

// Runs one step of a waiting entry: it picks the step's order type and price basis, builds a
// modify order for each order that has a number, queues these and sends them together at the end.
// The first call also starts the wait for the second.
void TradepilotView::SendAutoReOrder(terminal::CAutoReOrderInfo& entry, int timer_id) {
  ++entry.Step;
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  const std::string securities = config.GetSecurities();
  const std::string user = config.GetUserId();
  std::string order_type;
  std::string price_basis;
  if (entry.Step == kModifyStep) {
    order_type = entry.m_strModifyOrderType;
    price_basis = entry.m_strModifyPriceType;
    const int wait_ms = entry.ModifyWait * 1000;
    // The same id is used again so that OnTimer finds this entry under the same key. The wait
    // starts before the orders are built, so it includes the time this takes.
    const auto set_id = static_cast<int>(winport::SetTimer(hwnd(), static_cast<std::uintptr_t>(timer_id),
                                                           static_cast<winport::UINT>(wait_ms)));
    TP_LOG(u8"<< 정정 재주문 >> 대기시간[%d] Timer_ID[%d] strOrderType[%s] strPriceType[%s]", wait_ms, set_id,
           order_type.c_str(), price_basis.c_str());
  } else if (entry.Step == kFinalStep) {
    order_type = entry.m_strFinalOrderType;
    price_basis = entry.m_strFinalPriceType;
    TP_LOG(u8"<< 최종 재주문 >> strOrderType[%s] strPriceType[%s]", order_type.c_str(), price_basis.c_str());
  } else {
    return;  // an entry past its final step sends nothing
  }
  // Only limit orders look up a quote; for any other type the price stays empty.
  const bool limit = order_type == cp949(u8"지정가");
  int quote_kind = 0;
  std::string price;
  // Elements appended below are visited too; having no number yet, they are skipped.
  for (std::size_t i = 0; i < entry.Orders.size(); ++i) {
    const terminal::COrderInfo* modified = entry.Orders[i].get();
    if (!modified || winport::ToInt(modified->OrderNo) == 0) continue;
    const terminal::COrderInfo original = *modified;  // appending may move the elements
    if (limit) {
      // An unknown basis leaves quote_kind as it was: 0, the current price, as nothing in this
      // loop has then set another.
      quote_kind = QuoteKind(price_basis, original.m_nSide).value_or(quote_kind);
      price = terminal::CSiseDataManager::Instance().GetSiseData(original.m_strCode, quote_kind);
      if (winport::ToDouble(price) <= 0) {
        // A limit order at price 0 would be refused, or worse, filled at any price.
        TP_LOG(u8"자동정정 시세없음, 주문안냄 종목코드[%s] 원주문번호[%s] 시세구분[%d]", original.m_strCode.c_str(),
               original.OrderNo.c_str(), quote_kind);
        // Passes over this order only. It stays in the entry, so a final step after a modify step
        // looks for a quote again.
        continue;
      }
    }
    auto request = std::make_unique<CRequestOrder>();
    request->SetDefaultData(original.m_strCode, DerivativeTypeText(), "", securities, user);
    request->m_strTradeType = cp949(u8"정정");
    request->m_strOrgOrderNo = winport::Format("%d", winport::ToInt(original.OrderNo));
    request->m_strAccount = original.m_strAccount;
    request->m_strAccountName = terminal::VQLink_GetAccountName(original.m_strAccount, 1);
    request->m_strPassword = terminal::VQLink_GetAccountSavePassword(original.m_strAccount);
    request->m_strCode = original.m_strCode;
    request->m_strAutoType = cp949(u8"자동정정");
    request->m_strSystem = entry.m_strStrategy;
    request->m_strPriceType = order_type;
    request->m_strPrice = price;
    // Asks for the remaining quantity, not the one first ordered.
    request->m_strQuantity = original.RemainQty;
    request->m_strOrderTime = terminal::CurrentTimeText();
    const std::string key = terminal::COrderListManager::Instance().GetOrderKey();
    request->m_strOrderKey = key;
    // Completes a short account number, "12345678" to "1234567831". The password is then looked up
    // again under the full number, and both must be final before the record is built from the
    // request.
    if (request->m_strAccount.size() == 8) request->m_strAccount += "31";
    request->m_strPassword = terminal::VQLink_GetAccountSavePassword(request->m_strAccount);
    const std::string record = BuildReadyOrderRecord(*request, m_strMediaCode);
    // Tracks the new order under its own key, with OrgOrderNo pointing back at the order it
    // modifies.
    auto element = std::make_unique<terminal::COrderInfo>();
    element->m_strKey = key;
    element->OrgOrderNo = original.OrderNo;
    element->m_strAccount = request->m_strAccount;
    element->m_strCode = original.m_strCode;
    element->RemainQty = request->m_strQuantity;
    element->m_nSide = original.m_nSide;
    TP_LOG(u8"SendAuto ReOrder >> [%d]번째 종목코드[%s] 계좌[%s] OrderType[%s] 매매구분[%s] 주문가[%s] 주문량[%s]",
           static_cast<int>(i), original.m_strCode.c_str(), request->m_strAccount.c_str(),
           request->m_strPriceType.c_str(), request->m_strTradeType.c_str(),
           std::string(ReadyOrderField(record, ready_field::kPrice)).c_str(), request->m_strQuantity.c_str());
    // The request is moved away here, so the record, the element and the log line above have to be
    // made first; request is null from this point on.
    if (terminal::COrderListManager::Instance().AddOrder(key, std::make_unique<terminal::CRequestData>(
                                                                  std::move(request))) == 0) {
      continue;  // no key was free: nothing to wait for a reply of
    }
    TP_LOG(u8"====== 자동정정주문 Key[%s], 원주문번호[%05d]", key.c_str(), winport::ToInt(original.OrderNo));
    auto info = std::make_unique<terminal::CReadyOrderInfo>();
    info->m_hWnd = hwnd();
    info->m_Record = record;
    // Filed under the numeric form of the key the order list got, so both stores refer to the same
    // order.
    terminal::CReadyOrderInfoManager::Instance().AddReadyOrder(terminal::KeyValue(key), std::move(info));
    entry.Orders.push_back(std::move(element));
    terminal::CAutoReOrderManager::Instance().UpdateReOrder(timer_id, &entry);
  }
  // Called once after the loop, so that all orders of the step are queued before sending starts.
  terminal::CReadyOrderInfoManager::Instance().SendReadyOrder();
}

}  // namespace tradepilot
