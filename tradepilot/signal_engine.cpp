#include "signal_engine.h"

#include "order_account.h"
#include "order_rules.h"
#include "order_sender.h"
#include "screen_log.h"
#include "semi_auto_order_dlg.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/ui/message_loop.h"
#include "winport/audio/sound.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

using terminal::CStrategyData;
using terminal::FilledOrderSignal;
using winport::cp949;

// The System value up to its parameters: "tt(3,5)" -> "tt"; a value that
// begins with '(' stays whole.
std::string SystemName(const std::string& system) {
  const std::size_t paren = system.find('(');
  return paren != std::string::npos && paren > 0 ? system.substr(0, paren) : system;
}

void LogSignal(const FilledOrderSignal& signal) {
  TP_LOG(u8"<<< OnFilledOrder 시그널 발생 >>> ---> 시스템:[%s]", signal.system.c_str());
  TP_LOG(u8"OnFilledOrder TS 신호 : Symbol: [%s], Description: [%s], OrderType: [%s], Order: [%s]",
         signal.symbol.c_str(), signal.description.c_str(), signal.order_type.c_str(), signal.order.c_str());
  TP_LOG(u8"OnFilledOrder2 TS 신호 ) FillPrice: [%ld], EntryID:[%ld], System : [%s], Signal :[%s]",
         static_cast<long>(signal.fill_price), static_cast<long>(signal.entry_id), signal.system.c_str(),
         signal.signal.c_str());
}

// The order of one account, priced as `priced` (side and price are the
// signal's, the same for every account).
std::unique_ptr<CRequestOrder> AccountOrder(const CRequestOrder& priced, const FilledOrderSignal& signal,
                                            const CStrategyData& strategy, const std::string& symbol,
                                            const std::string& system, const terminal::ACCOUNT_DATA& account) {
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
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
  order->m_strSecurities = config.GetSecurities();
  order->m_strUserId = config.GetUserId();
  order->m_strAutoType = strategy.Mode;
  order->m_strOrderTime = terminal::CurrentTimeText();
  return order;
}

}  // namespace

SignalEngine::SignalEngine(const winport::Window& view, std::string media_code, AutoReOrders& reorders)
    : view_(view), media_code_(std::move(media_code)), reorders_(reorders) {}

void SignalEngine::ProcessFilledOrder(const FilledOrderSignal& signal, int replay) {
  LogSignal(signal);
  const std::string symbol = winport::Trim(signal.symbol);
  const std::string system = SystemName(signal.system);
  TP_LOG(u8"시스템 [%s]", system.c_str());
  const CStrategyData* stored = AcceptedStrategy(signal, system);
  if (!stored || Delayed(signal, *stored, system, replay)) return;
  // A copy: the confirmation dialog's loop may change the strategy list.
  const CStrategyData strategy = *stored;
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  terminal::CAccountData accounts;
  terminal::CUserDataMng::Instance().GetGroupAccountList(accounts, strategy.Group, config.GetSecurities(),
                                                         config.GetUserId());
  static const std::string kSemiAuto = cp949(u8"반자동");
  const bool automatic = strategy.Mode != kSemiAuto;  // a held signal is not released
  if (!Released(signal, strategy, symbol, system, accounts)) return;
  const std::vector<std::string> records = PlaceOrders(signal, strategy, symbol, system, accounts, automatic);
  if (strategy.ReOrderOn != 0 && IsMarketBySetting(strategy, signal.order) == 0 && automatic) {
    reorders_.SetAutoReOrder(reorders_.timer_id(), strategy, static_cast<int>(records.size()), records);
  }
  TP_LOG(u8"<<< OnFilledOrder 시그널 발생 End >>> ");
}

CStrategyData* SignalEngine::AcceptedStrategy(const FilledOrderSignal& signal, const std::string& system) {
  terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  CStrategyData* stored = strategies.FindStrategy(system) == 1 ? strategies.GetStrategy(system) : nullptr;
  if (!stored) {
    TP_LOG(u8"Error 저장된 전략 없음!!!");
    return nullptr;
  }
  if (stored->SquaredToday != 0) {
    TP_LOG(u8"강제청산된 후 Singnal 무시 : [%s] ", system.c_str());
    return nullptr;
  }
  static const std::string kNewLink = cp949(u8"신규연결");
  if (stored->LinkStarted == 0 && stored->LinkMode == kNewLink) {
    stored->LinkStarted = 1;
    if (signal.order_type == "LX" || signal.order_type == "SX") {
      strategies.UpdateStrategy(system, *stored);
      TP_LOG(u8"신규적용 전략 청산Singnal 무시== 전략[%s], 주문유형[%s] ", system.c_str(), signal.order_type.c_str());
      return nullptr;
    }
  }
  return stored;
}

bool SignalEngine::Delayed(const FilledOrderSignal& signal, const CStrategyData& strategy, const std::string& system,
                           int replay) {
  if (strategy.SignalWaitOn == 0 || replay != 0) return false;
  const int wait_ms = winport::ToInt(strategy.SignalWait) * 1000;
  if (++m_nSignalTimerID > kLastTimer) m_nSignalTimerID = kFirstTimer;
  if (wait_ms == 0) return false;
  WaitSignal(m_nSignalTimerID, static_cast<winport::UINT>(wait_ms), std::make_unique<FilledOrderSignal>(signal));
  TP_LOG(u8"<<< 신호발생후 대기시간 적용 >>> 전략명[%s] 대기시간[%s] 타이머ID[%d]", system.c_str(),
         strategy.SignalWait.c_str(), m_nSignalTimerID);
  return true;
}

bool SignalEngine::Released(const FilledOrderSignal& signal, const CStrategyData& strategy, const std::string& symbol,
                            const std::string& system, const terminal::CAccountData& accounts) {
  static const std::string kHold = cp949(u8"보류");
  static const std::string kSemiAuto = cp949(u8"반자동");
  if (strategy.Mode == kHold) {
    TP_LOG(u8"보류 Singnal == 전략[%s], AutoType[%s] ", system.c_str(), kHold.c_str());
    return false;
  }
  if (strategy.Mode != kSemiAuto) {
    reorders_.NextTimerId();
    return true;
  }
  SemiAutoOrderDlg confirm;
  for (const terminal::ACCOUNT_DATA& account : accounts.accounts()) {
    confirm.AddRow({terminal::CurrentTimeText(), strategy.Name, account.m_strAccount, account.m_strName,
                    strategy.Symbol, OrderQuantity(signal.order, accounts.GetAccountMultiplier(account.m_strAccount)),
                    SignalSideText(signal.order_type), "",
                    SignalPriceText(strategy, symbol, signal.order_type, signal.order, signal.fill_price)});
  }
  if (confirm.DoModal() == winport::IDOK) return true;
  TP_LOG(u8" 반자동 Singnal == 전략[%s], AutoType[%s] 전송보류상태로 주문안냄 ", system.c_str(), kHold.c_str());
  return false;
}

std::vector<std::string> SignalEngine::PlaceOrders(const FilledOrderSignal& signal, const CStrategyData& strategy,
                                                   const std::string& symbol, const std::string& system,
                                                   const terminal::CAccountData& accounts, bool automatic) {
  // Every order of the signal is recorded before the queue sends it, all
  // at once (AddSentOrders: one append that a kill cannot undo).
  // The saved passwords are read once for the whole signal.
  std::vector<std::string> records;
  std::vector<const CRequestOrder*> sent;
  CRequestOrder priced;
  SetOrderPrice(priced, strategy, symbol, signal.order_type, signal.order, signal.fill_price);
  priced.m_strEntryID = winport::Format("%d", signal.entry_id);
  const terminal::LinkSnapshot saved_passwords;
  for (const terminal::ACCOUNT_DATA& account : accounts.accounts()) {
    std::unique_ptr<CRequestOrder> order = AccountOrder(priced, signal, strategy, symbol, system, account);
    if (winport::ToInt(order->m_strQuantity) <= 0) {
      // Nothing to buy or sell: the server would refuse it, and a queued
      // order without a quantity would only hold up the batch.
      RecordUnsentOrder(*order, cp949(u8"주문수량이 없어 주문하지 않음"));
      continue;
    }
    const OrderAccount sent_as(order->m_strAccount);
    order->m_strAccount = sent_as.number;
    order->m_strPassword = sent_as.password;
    const std::string key = RegisterNewOrder(std::move(order), automatic ? 1 : 0);
    const CRequestOrder* registered = terminal::COrderListManager::Instance().GetOrder(key);
    if (!registered) continue;
    sent.push_back(registered);
    records.push_back(BuildReadyOrderRecord(*registered, media_code_));
    QueueReadyOrder(view_.hwnd(), terminal::KeyValue(key), records.back());
  }
  terminal::CUserDataMng::Instance().AddSentOrders(sent);
  terminal::CReadyOrderInfoManager::Instance().SendReadyOrder();
  return records;
}

std::string SignalEngine::RegisterNewOrder(std::unique_ptr<CRequestOrder> order, int automatic) {
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  const int alarm = automatic ? config.GetAlarmAuto() : config.GetAlarmSemiAuto();
  if (alarm == 1) {
    const std::string file = automatic ? config.GetAlarmAutoFile() : config.GetAlarmSemiAutoFile();
    if (!file.empty()) winport::sndPlaySound(file.c_str(), winport::SND_ASYNC);
  }
  const std::string key = terminal::COrderListManager::Instance().GetOrderKey();
  TP_LOG(u8"====== 신규주문 Key[%s]", key.c_str());
  order->m_strOrderKey = key;
  terminal::COrderListManager::Instance().AddOrder(key, std::make_unique<terminal::CRequestData>(std::move(order)));
  return key;
}

void SignalEngine::RecordUnsentOrder(CRequestOrder& order, const std::string& reason) {
  TP_LOG(u8"주문수량 없음, 주문안냄 == 전략[%s], 계좌[%s], 주문[%s]", order.m_strSystem.c_str(),
         order.m_strAccount.c_str(), order.m_strSignalOrder.c_str());
  order.SetRequestMsg(reason);
  order.SetRequestReqult(0);
  terminal::CUserDataMng::Instance().AddOrder(order);
}

void SignalEngine::WaitSignal(int timer_id, winport::UINT wait_ms, std::unique_ptr<FilledOrderSignal> signal) {
  winport::SetTimer(view_.hwnd(), static_cast<std::uintptr_t>(timer_id), wait_ms);
  m_mapSignalWait[timer_id] = std::move(signal);
}

bool SignalEngine::ReplayWaitingSignal(std::uintptr_t timer_id) {
  const auto found = m_mapSignalWait.find(static_cast<int>(timer_id));
  if (timer_id > static_cast<std::uintptr_t>(kLastTimer) || found == m_mapSignalWait.end()) return false;
  TP_LOG(u8"<<< StandbyOrder >>> nIDEvent:[%d]", static_cast<int>(timer_id));
  if (!found->second) return true;
  const std::unique_ptr<FilledOrderSignal> signal = std::move(found->second);
  m_mapSignalWait.erase(found);
  winport::KillTimer(view_.hwnd(), timer_id);
  ProcessFilledOrder(*signal, 1);
  return true;
}

void SignalEngine::DropWaitingSignals() {
  for (const auto& [timer_id, signal] : m_mapSignalWait) {
    TP_LOG(u8"<<< 시스템 종료에 의해 대기된 주문정보 삭제 >> nTimerKey:[%d]", timer_id);
    winport::KillTimer(view_.hwnd(), static_cast<std::uintptr_t>(timer_id));
  }
  m_mapSignalWait.clear();
}

const FilledOrderSignal* SignalEngine::waiting_signal(int timer_id) const {
  const auto found = m_mapSignalWait.find(timer_id);
  return found == m_mapSignalWait.end() ? nullptr : found->second.get();
}

}  // namespace tradepilot
