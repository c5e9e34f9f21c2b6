// The signal engine: a TradeStation fill becomes one order per account of
// the strategy's group, registered in the order list and queued for the
// order TR (the queue then asks the view to send).  The strategy decides:
// ignored after the day's forced square or as a new link's first exit,
// delayed, held, confirmed first, or sent at once; an automatic strategy's
// orders may get an automatic re-order entry.
//
// A delayed signal waits under a window timer of the view and is handled
// again (a replay) when it fires.  Its timer ids run 12 .. 9999, then 11,
// 12 ...: below the re-order entries' ids, so a wait never replaces an
// entry's timer (setting a running timer's id again replaces it).  Owned by
// the view; UI thread.
#ifndef TRADEPILOT_SIGNAL_ENGINE_H_
#define TRADEPILOT_SIGNAL_ENGINE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "auto_reorders.h"
#include "order_records.h"
#include "terminal/controls/ts_order.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/strategy_data.h"
#include "winport/ui/window.h"

namespace tradepilot {

class SignalEngine {
 public:
  static constexpr int kFirstTimer = 11;
  static constexpr int kLastTimer = AutoReOrders::kFirstTimer - 1;

  // `view`: the window whose timers the waits run on and for which the
  // orders are queued; `media_code`: the view's; `reorders`: where an
  // automatic signal's orders are handed on.
  SignalEngine(const winport::Window& view, std::string media_code, AutoReOrders& reorders);

  // Handles one signal (replay 1: a signal that waited).
  void ProcessFilledOrder(const terminal::FilledOrderSignal& signal, int replay);
  // A signal that waits `wait_ms` before it is handled again, under timer
  // `timer_id`.
  void WaitSignal(int timer_id, winport::UINT wait_ms, std::unique_ptr<terminal::FilledOrderSignal> signal);
  // Replays the signal waiting under `timer_id`; false when none waits there.
  bool ReplayWaitingSignal(std::uintptr_t timer_id);
  // The view's end: every waiting signal's timer is killed and the signal
  // dropped, each with a log line.
  void DropWaitingSignals();

  std::size_t waiting_signals() const { return m_mapSignalWait.size(); }
  const terminal::FilledOrderSignal* waiting_signal(int timer_id) const;

 private:
  // The stored strategy a signal of `system` is for, or null when the
  // strategy is missing, squared today, or the signal is a new link's first
  // exit.
  terminal::CStrategyData* AcceptedStrategy(const terminal::FilledOrderSignal& signal, const std::string& system);
  // Puts the signal aside when its strategy delays it; true when it waits.
  bool Delayed(const terminal::FilledOrderSignal& signal, const terminal::CStrategyData& strategy,
               const std::string& system, int replay);
  // Whether the strategy's handling lets the signal's orders go: never when
  // held, after the user's confirmation when semi-automatic, always when
  // automatic (which takes the next re-order timer id).
  bool Released(const terminal::FilledOrderSignal& signal, const terminal::CStrategyData& strategy,
                const std::string& symbol, const std::string& system, const terminal::CAccountData& accounts);
  // One order per account, registered and queued; the ready-order records
  // of the orders queued, in order.
  std::vector<std::string> PlaceOrders(const terminal::FilledOrderSignal& signal,
                                       const terminal::CStrategyData& strategy, const std::string& symbol,
                                       const std::string& system, const terminal::CAccountData& accounts,
                                       bool automatic);
  // Registers the order in the order list under a new key and starts its
  // alarm; the list owns it then.  The key, or "" when none was free.
  std::string RegisterNewOrder(std::unique_ptr<CRequestOrder> order, int automatic);
  // Records an order that is not sent (no quantity) as refused.
  static void RecordUnsentOrder(CRequestOrder& order, const std::string& reason);

  const winport::Window& view_;
  std::string media_code_;
  AutoReOrders& reorders_;
  std::map<int, std::unique_ptr<terminal::FilledOrderSignal>> m_mapSignalWait;
  int m_nSignalTimerID = kFirstTimer;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_SIGNAL_ENGINE_H_
