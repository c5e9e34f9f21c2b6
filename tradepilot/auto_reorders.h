// The automatic re-orders of the screen.  The orders of an automatic signal
// become an entry of the data store's re-order table, under a window timer
// of the view; when it fires (the strategy's ReOrderNewWait seconds later),
// every order of the entry that was accepted and is still unfilled is
// modified to a fresh price (the modify step, which sets the timer again for
// ModifyWait seconds), and when it fires again the survivors are modified
// once more (the final step).
//
// Entry timers have ids of their own: 10001 .. 20000, then 10000, 10001 ...
// (every automatic signal takes the next, entry or not), a range the signal
// waits' ids stay below.  Owned by the view; UI thread.
#ifndef TRADEPILOT_AUTO_REORDERS_H_
#define TRADEPILOT_AUTO_REORDERS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/strategy_data.h"
#include "winport/ui/window.h"

namespace tradepilot {

class AutoReOrders {
 public:
  static constexpr int kFirstTimer = 10000;
  static constexpr int kLastTimer = 20000;

  // `view`: the window whose timers the entries run on and for which the
  // modify orders are queued; `media_code`: the view's.
  AutoReOrders(const winport::Window& view, std::string media_code);

  // Takes the timer id of the next automatic signal's entry.
  int NextTimerId();
  // The id taken last.
  int timer_id() const { return m_nReOrderTimerID; }

  // The hand-over of an automatic signal's orders (`records` holds `count`
  // ready-order records): an entry under `timer_id` whose first step comes
  // after the strategy's ReOrderNewWait seconds.
  void SetAutoReOrder(int timer_id, const terminal::CStrategyData& strategy, int count,
                      const std::vector<std::string>& records);
  // A fired timer of the entries' range: killed, then its entry's next step;
  // an id without an entry is only logged.
  void OnTimer(int timer_id);

 private:
  // What a step sends: the order type and the price basis of its modifies.
  struct Step {
    std::string order_type;
    std::string price_basis;
    bool limit = false;
  };
  // The price a step's limit modify asks the quote cache for; the kind and
  // the price carry over from one order of the step to the next.
  struct StepPrice {
    int quote_kind = 0;
    std::string price;
  };

  // One re-order step of `entry`: every accepted order of it is modified to
  // the step's price (step 2, which sets the timer for step 3, or step 3).
  void SendAutoReOrder(terminal::CAutoReOrderInfo& entry, int timer_id);
  // Starts step `entry.Step`; nothing for an entry past its final step.
  std::optional<Step> BeginStep(const terminal::CAutoReOrderInfo& entry, int timer_id) const;
  // Whether `order` is one the step modifies: accepted (it has a number)
  // and with something left to order (logged when it has nothing left).
  static bool Modifiable(const terminal::COrderInfo& order);
  // The limit modify's price of `order` into `price`; false (logged) when
  // the cache has none.
  static bool QuotePrice(const Step& step, const terminal::COrderInfo& order, StepPrice& price);
  // Registers and queues the modify of `order` and adds its element to the
  // entry.
  void SendModify(terminal::CAutoReOrderInfo& entry, int timer_id, std::size_t index,
                  const terminal::COrderInfo& order, const Step& step, const std::string& price);

  const winport::Window& view_;
  std::string media_code_;
  int m_nReOrderTimerID = kFirstTimer;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_AUTO_REORDERS_H_
