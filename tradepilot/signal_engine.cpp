// The signal engine: a TradeStation fill becomes one order per account of
// the strategy's group, registered in the order list and queued for the
// order TR.
#include <memory>

#include "order_rules.h"
#include "order_sender.h"
#include "screen_log.h"
#include "semi_auto_order_dlg.h"
#include "signal_test_dlg.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/user_data_mng.h"
#include "tradepilot_view.h"
#include "winport/ui/message_loop.h"
#include "winport/audio/sound.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using terminal::CStrategyData;
using terminal::FilledOrderSignal;
using winport::cp949;

constexpr int kFirstSignalTimer = 11;
constexpr int kLastSignalTimer = 10000;
constexpr int kFirstReOrderTimer = 10000;
constexpr int kLastReOrderTimer = 20000;

// Reads the event's arguments by position. A missing one becomes empty text or 0, so a short list
// still gives a signal.
FilledOrderSignal SignalFromEventArgs(const std::vector<winport::Variant>& values) {
  const auto text = [&values](std::size_t i) { return i < values.size() ? winport::VariantToString(values[i]) : ""; };
  const auto number = [&values](std::size_t i) {
    return i < values.size() ? static_cast<std::int32_t>(winport::VariantToInt(values[i])) : 0;
  };
  return {text(0), text(1), text(2),  text(3),  number(4),  text(5),  text(6), text(7),
          text(8), text(9), text(10), text(11), text(12), text(13), number(14)};
}

// The System value up to its parameters: "tt(3,5)" -> "tt"; a value that
// begins with '(' stays whole.
std::string SystemName(const std::string& system) {
  const std::size_t paren = system.find('(');
  return paren != std::string::npos && paren > 0 ? system.substr(0, paren) : system;
}

}  // namespace

// Entry point for live and test signals alike. While m_bSending is 0 a signal is logged and
// dropped; it is not kept for when sending is switched on again.
void TradepilotView::OnFilledOrder(const std::vector<winport::Variant>& values) {
  const FilledOrderSignal signal = SignalFromEventArgs(values);
  if (m_bSending == 0) {
    TP_LOG(u8"<<< OnFilledOrder 시그널 발생 >>> ---> 자동주문 전송중단 시스템:[%s]", signal.system.c_str());
    return;
  }
  ProcessFilledOrder(signal, 0);
}

// Turns the dialog's texts into a signal and passes it through the event's argument form, so it
// meets the same decoding, sending switch and strategy checks as a real fill. A test signal that
// passes them queues orders just as a real one does.
void TradepilotView::OnSignalTest() {
  SignalTestDlg dialog;
  if (dialog.DoModal() != winport::IDOK) return;
  using F = SignalTestDlg::Field;
  // The one time field fills both signal times, and the description stays empty.
  const FilledOrderSignal signal{dialog.value(F::kSymbol),    "",  dialog.value(F::kOrderType),
                                 dialog.value(F::kOrder),     winport::ToInt(dialog.value(F::kFilledPrice)),
                                 dialog.value(F::kTimeFilled), dialog.value(F::kTimeFilled),
                                 dialog.value(F::kSystem),    dialog.value(F::kSignal),
                                 dialog.value(F::kWorkspace), dialog.value(F::kInterval),
                                 "1",                         "1",
                                 "",                          0};
  OnFilledOrder(signal.ToEventArgs());
}

// Returns false when the id is not that of a waiting signal, so the caller can tell that the timer
// belongs to something else.
bool TradepilotView::ReplayWaitingSignal(std::uintptr_t timer_id) {
  const auto found = m_mapSignalWait.find(static_cast<int>(timer_id));
  // The range test uses the full-width id because the lookup narrows it to int: on a 64-bit build
  // 4294967307 would narrow to 11 and could match a waiting signal. `found` is not used until both
  // tests have passed.
  if (timer_id > static_cast<std::uintptr_t>(kLastSignalTimer) || found == m_mapSignalWait.end()) return false;
  TP_LOG(u8"<<< StandbyOrder >>> nIDEvent:[%d]", static_cast<int>(timer_id));
  if (!found->second) return true;
  // The signal is taken out, its entry erased and its timer killed before it is processed. A
  // window timer keeps firing until it is killed, and processing may open a modal dialog whose
  // message loop would deliver the same timer again.
  const std::unique_ptr<FilledOrderSignal> signal = std::move(found->second);
  m_mapSignalWait.erase(found);
  winport::KillTimer(hwnd(), timer_id);
  // Replay 1 skips the waiting step; with 0 the signal would be put aside again each time its
  // timer fired.
  ProcessFilledOrder(*signal, 1);
  return true;
}

// Takes a signal through a row of checks: stored strategy, forced square, first exit of a new
// link, waiting time, and handling mode. Each may end the call, and only the waiting time keeps
// the signal for later. What passes becomes one order per account, which is registered, recorded
// and then queued.
void TradepilotView::ProcessFilledOrder(const FilledOrderSignal& signal, int replay) {
  TP_LOG(u8"<<< OnFilledOrder 시그널 발생 >>> ---> 시스템:[%s]", signal.system.c_str());
  TP_LOG(u8"OnFilledOrder TS 신호 : Symbol: [%s], Description: [%s], OrderType: [%s], Order: [%s]",
         signal.symbol.c_str(), signal.description.c_str(), signal.order_type.c_str(), signal.order.c_str());
  TP_LOG(u8"OnFilledOrder2 TS 신호 ) FillPrice: [%ld], EntryID:[%ld], System : [%s], Signal :[%s]",
         static_cast<long>(signal.fill_price), static_cast<long>(signal.entry_id), signal.system.c_str(),
         signal.signal.c_str());
  const std::string symbol = winport::Trim(signal.symbol);
  const std::string system = SystemName(signal.system);
  TP_LOG(u8"시스템 [%s]", system.c_str());

  terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  CStrategyData* stored = strategies.FindStrategy(system) == 1 ? strategies.GetStrategy(system) : nullptr;
  if (!stored) {
    TP_LOG(u8"Error 저장된 전략 없음!!!");
    return;
  }
  if (stored->SquaredToday != 0) {
    TP_LOG(u8"강제청산된 후 Singnal 무시 : [%s] ", system.c_str());
    return;
  }
  static const std::string kNewLink = cp949(u8"신규연결");
  // The first signal after a new link marks the link as started. If it is an exit (LX or SX) it is
  // dropped and the mark is stored, so a second LX goes through. A first LE sets the mark and
  // carries on.
  if (stored->LinkStarted == 0 && stored->LinkMode == kNewLink) {
    stored->LinkStarted = 1;
    if (signal.order_type == "LX" || signal.order_type == "SX") {
      strategies.UpdateStrategy(system, *stored);
      TP_LOG(u8"신규적용 전략 청산Singnal 무시== 전략[%s], 주문유형[%s] ", system.c_str(), signal.order_type.c_str());
      return;
    }
  }
  if (stored->SignalWaitOn != 0 && replay == 0) {
    // The setting is in seconds: "5" gives 5000 ms. A result of 0 falls through, and the signal is
    // handled at once.
    const int wait_ms = winport::ToInt(stored->SignalWait) * 1000;
    if (++m_nSignalTimerID > kLastSignalTimer) m_nSignalTimerID = kFirstSignalTimer;
    if (wait_ms != 0) {
      // Waits on a copy, because the caller's signal need not outlive this call.
      WaitSignal(m_nSignalTimerID, static_cast<winport::UINT>(wait_ms), std::make_unique<FilledOrderSignal>(signal));
      TP_LOG(u8"<<< 신호발생후 대기시간 적용 >>> 전략명[%s] 대기시간[%s] 타이머ID[%d]", system.c_str(),
             stored->SignalWait.c_str(), m_nSignalTimerID);
      return;
    }
  }
  // A copy: the confirmation dialog's loop may change the strategy list.
  const CStrategyData strategy = *stored;

  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  const std::string securities = config.GetSecurities();
  const std::string user = config.GetUserId();
  terminal::CAccountData accounts;
  // This one account list serves both the confirmation rows and the orders, so the user confirms
  // the same accounts that are then ordered for.
  terminal::CUserDataMng::Instance().GetGroupAccountList(accounts, strategy.Group, securities, user);

  static const std::string kHold = cp949(u8"보류");
  static const std::string kSemiAuto = cp949(u8"반자동");
  // Any mode text other than these two counts as automatic and is sent without asking.
  const bool automatic = strategy.Mode != kHold && strategy.Mode != kSemiAuto;
  if (strategy.Mode == kHold) {
    TP_LOG(u8"보류 Singnal == 전략[%s], AutoType[%s] ", system.c_str(), cp949(u8"보류").c_str());
    return;
  }
  if (!automatic) {
    SemiAutoOrderDlg confirm;
    // The values follow the member order of SemiAutoRow, where quantity stands before side and the
    // unused member gets "".
    for (const terminal::ACCOUNT_DATA& account : accounts.accounts()) {
      confirm.AddRow({terminal::CurrentTimeText(), strategy.Name, account.m_strAccount, account.m_strName,
                      strategy.Symbol, OrderQuantity(signal.order, accounts.GetAccountMultiplier(account.m_strAccount)),
                      SignalSideText(signal.order_type), "",
                      SignalPriceText(strategy, symbol, signal.order_type, signal.order, signal.fill_price)});
    }
    // DoModal runs its own message loop, so timers and other events can be handled before it
    // returns. Any answer but IDOK leaves before an order is registered.
    if (confirm.DoModal() != winport::IDOK) {
      TP_LOG(u8" 반자동 Singnal == 전략[%s], AutoType[%s] 전송보류상태로 주문안냄 ", system.c_str(),
             cp949(u8"보류").c_str());
      return;
    }
  } else if (++m_nReOrderTimerID > kLastReOrderTimer || m_nReOrderTimerID < kFirstReOrderTimer) {
    // The id is stepped inside the condition, so only an automatic signal takes a new one. 20000
    // steps to 20001 and returns to 10000; a value still below the range is lifted to 10000 too.
    m_nReOrderTimerID = kFirstReOrderTimer;
  }

  // Every order of the signal is recorded before the queue sends it, all
  // at once (AddSentOrders: one append that a kill cannot undo).
  // The saved passwords are read once for the whole signal.
  std::vector<std::string> records;
  // Borrowed pointers: the order list owns the orders once they are registered.
  std::vector<const CRequestOrder*> sent;
  // Side and price are the signal's, the same for every account: decided once.
  CRequestOrder priced;
  SetOrderPrice(priced, strategy, symbol, signal.order_type, signal.order, signal.fill_price);
  priced.m_strEntryID = winport::Format("%d", signal.entry_id);
  // Not used by name; it has to live until the loop ends, so that the password lookups below share
  // one reading.
  const terminal::LinkSnapshot saved_passwords;
  for (const terminal::ACCOUNT_DATA& account : accounts.accounts()) {
    // Each account gets its own copy of the priced order, because registering gives the order
    // away.
    auto order = std::make_unique<CRequestOrder>(priced);
    order->m_strCode = strategy.Symbol;
    // The list's own entry: what GetAccountName/GetAccountMultiplier would find.
    order->m_strQuantity = OrderQuantity(signal.order, account.m_strMultiplier);
    order->m_strData6 = std::string(1, '0');  // not = "0": gcc 12 gives a false -Wrestrict
    order->m_strAccount = account.m_strAccount;
    order->m_strAccountName = account.m_strName;
    order->m_strPassword = terminal::VQLink_GetAccountSavePassword(account.m_strAccount);
    order->m_strSymbol = symbol;
    order->m_strDescription = signal.description;
    order->m_strSignalOrder = signal.order;
    order->m_strSignalTime2 = signal.fill_time2;
    order->m_strSignalTime1 = signal.fill_time1;
    order->m_strSystem = system;
    order->m_strWorkspace = signal.workspace;
    order->m_strInterval = signal.interval;
    order->m_strSecurities = securities;
    order->m_strUserId = user;
    order->m_strAutoType = strategy.Mode;
    order->m_strOrderTime = terminal::CurrentTimeText();
    if (winport::ToInt(order->m_strQuantity) <= 0) {
      // Nothing to buy or sell: the server would refuse it, and a queued
      // order without a quantity would only hold up the batch.
      RecordUnsentOrder(*order, cp949(u8"주문수량이 없어 주문하지 않음"));
      continue;
    }
    // The move leaves `order` null, so the registered order is fetched again by its key. An
    // account whose key is not found in the list is skipped.
    const std::string key = RegisterNewOrder(std::move(order), automatic ? 1 : 0);
    CRequestOrder* registered = terminal::COrderListManager::Instance().GetOrder(key);
    if (!registered) continue;
    // An eight-character account number is extended, "12345678" to "1234567831", and the password
    // is looked up again under the longer number. This has to come before the record is built,
    // which would otherwise carry the short number and its password.
    if (registered->m_strAccount.size() == 8) {
      registered->m_strAccount += "31";
      registered->m_strPassword = terminal::VQLink_GetAccountSavePassword(registered->m_strAccount);
    }
    sent.push_back(registered);
    records.push_back(BuildReadyOrderRecord(*registered, m_strMediaCode));
    auto info = std::make_unique<terminal::CReadyOrderInfo>();
    info->m_hWnd = hwnd();
    info->m_Record = records.back();
    terminal::CReadyOrderInfoManager::Instance().AddReadyOrder(terminal::KeyValue(key), std::move(info));
  }
  terminal::CUserDataMng::Instance().AddSentOrders(sent);
  terminal::CReadyOrderInfoManager::Instance().SendReadyOrder();
  // Needs an automatic signal because only that took a fresh timer id above. The count is that of
  // the queued records, which can be lower than the number of accounts, since some may have been
  // skipped.
  if (strategy.ReOrderOn != 0 && IsMarketBySetting(strategy, signal.order) == 0 && automatic) {
    SetAutoReOrder(m_nReOrderTimerID, strategy, static_cast<int>(records.size()), records);
  }
  TP_LOG(u8"<<< OnFilledOrder 시그널 발생 End >>> ");
}

// Sounds the alarm if one is set, then files the order under a new key and returns that key. The
// caller must use the key to reach the order afterwards.
std::string TradepilotView::RegisterNewOrder(std::unique_ptr<CRequestOrder> order, int automatic) {
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  const int alarm = automatic ? config.GetAlarmAuto() : config.GetAlarmSemiAuto();
  if (alarm == 1) {
    const std::string file = automatic ? config.GetAlarmAutoFile() : config.GetAlarmSemiAutoFile();
    // SND_ASYNC returns while the sound still plays, so the alarm does not hold up the order.
    if (!file.empty()) winport::sndPlaySound(file.c_str(), winport::SND_ASYNC);
  }
  const std::string key = terminal::COrderListManager::Instance().GetOrderKey();
  TP_LOG(u8"====== 신규주문 Key[%s]", key.c_str());
  // The key is written into the order before the next step moves the order into the list.
  order->m_strOrderKey = key;
  terminal::COrderListManager::Instance().AddOrder(key, std::make_unique<terminal::CRequestData>(std::move(order)));
  return key;
}

// Stores the order in the user data with the reason and a result of 0. It gets no key and does not
// enter the order list or the queue; the caller still owns it.
void TradepilotView::RecordUnsentOrder(CRequestOrder& order, const std::string& reason) {
  TP_LOG(u8"주문수량 없음, 주문안냄 == 전략[%s], 계좌[%s], 주문[%s]", order.m_strSystem.c_str(),
         order.m_strAccount.c_str(), order.m_strSignalOrder.c_str());
  order.SetRequestMsg(reason);
  order.SetRequestReqult(0);
  terminal::CUserDataMng::Instance().AddOrder(order);
}

}  // namespace tradepilot
