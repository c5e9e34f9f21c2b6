// TradepilotView: the automatic-order screen's main form, the child of
// ScreenHostWnd that holds the top band (send button, state, buttons), the
// tab with its three pages, the TradeStation order control and the message
// line.
//
// WM_CREATE opens the day's log, the data store, the settings (with the
// order-log clean-up) and the strategy list; WM_INITIALUPDATE runs the
// start-up: the TradeStation gate, accounts and the password warning, the
// registration tool, the pages, the tab texts, the risk-notice consent (with
// the consent TR) and the test button.  WM_DESTROY ends the real-time
// registrations, the waiting signals and the data store and frees the pages.
// The object deletes itself when its window is gone.
//
// A filled-order signal becomes one order per account of the strategy's
// group (signal_engine.cpp); the orders leave through the data store's
// ready-order queue as order TRs, and the replies write their numbers or
// refusals into the orders and the order log (order_sender.cpp).
//
// Quotes of the strategies' item codes keep the data store's quote cache
// current (a snapshot TR at start, then real-time records); order notices
// settle sent orders (real_data.cpp).  The timers serve the daily forced
// square, the waiting signals, the link-mode check and the automatic
// re-orders of a batch (view_timers.cpp).  Everything runs on the host's UI
// thread.
#ifndef TRADEPILOT_TRADEPILOT_VIEW_H_
#define TRADEPILOT_TRADEPILOT_VIEW_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_square_all_dlg.h"
#include "order_log_manager.h"
#include "order_records.h"
#include "config_dlg.h"
#include "strategy_manager.h"
#include "tab_pages.h"
#include "terminal/commgate/tr_records.h"
#include "terminal/controls/ts_order.h"
#include "terminal/controls/vq_controls.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/strategy_data.h"
#include "winport/shell/activex_control.h"
#include "winport/ui/window.h"

namespace tradepilot {

// The message by which a view finishes its start-up after its window exists.
constexpr winport::UINT WM_INITIALUPDATE = 0x364;
// Answered with 1 and otherwise left alone.
constexpr winport::UINT UM_VIEW_PING = 0x659;

// Control ids of the form (dialog template 101).
enum ViewControlId : winport::UINT {
  kTabId = 15500,
  kSendButtonId = 15501,
  kStateLabelId = 15502,
  kTSMatchingButtonId = 15505,
  kAccountStatusButtonId = 15506,
  kManualOrderButtonId = 15507,
  kTestButtonId = 15508,
  kOrderControlId = 15509,
  kTitleLabelId = 15510,
  kMessageLabelId = 15511,
  kGroupBoxId = 14200,
};

// Timers of the view.
constexpr std::uintptr_t kForcedSquareTimer = 99999;
constexpr winport::UINT kForcedSquarePeriodMs = 10000;
constexpr std::uintptr_t kTSMatchingTimer = 5;
constexpr winport::UINT kTSMatchingDelayMs = 100;

class TradepilotView : public winport::Window, public winport::ControlEventSink {
 public:
  TradepilotView();
  ~TradepilotView() override;

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  void PostNcDestroy() override { delete this; }

  // Buttons and tab.
  void OnToggleSend();
  void OnManualOrder();
  void OnAccountStatus();
  void OnTSMatchingButton();
  void OnSignalTest();
  void OnTabSelected(int index);
  void OnTabChanging(int index);
  void OnColorChange();

  // Starts automatic ordering: the order control, real-time registrations,
  // quotes, the code lists, the forced-square timer and, when set, the
  // TS-matching timer.
  void InitAutoOrder();
  void ShowTSMatching();

  // A filled-order signal that waits `wait_ms` before it is handled again,
  // under timer `timer_id` (the signal engine's step).
  void WaitSignal(int timer_id, winport::UINT wait_ms, std::unique_ptr<terminal::FilledOrderSignal> signal);

  // A timer of the view (view_timers.cpp): the forced-square check, a
  // waiting signal's replay, the link-mode check or a re-order step.
  virtual void OnTimer(std::uintptr_t timer_id);
  // Opens the forced square of every strategy whose time of day `now`
  // ("%H%M") has reached and that was not squared today.
  void CheckForcedSquare(const std::string& now);
  // The hand-over of an automatic signal's orders to the re-order table
  // (`records` holds `count` ready-order records): an entry under `timer_id`
  // whose first step comes after the strategy's ReOrderNewWait seconds.
  void SetAutoReOrder(int timer_id, const terminal::CStrategyData& strategy, int count,
                      const std::vector<std::string>& records);
  // One re-order step of `entry`: every accepted order of it is modified to
  // the step's price (step 2, which sets the timer for step 3, or step 3).
  void SendAutoReOrder(terminal::CAutoReOrderInfo& entry, int timer_id);

  // The signal engine (signal_engine.cpp): the order control's filled-order
  // event, and the handling of one signal (replay 1: a signal that waited).
  void OnFilledOrder(const std::vector<winport::Variant>& values);
  void ProcessFilledOrder(const terminal::FilledOrderSignal& signal, int replay);
  // Replays the signal waiting under `timer_id`; false when none waits there.
  bool ReplayWaitingSignal(std::uintptr_t timer_id);

  // The order TR (order_sender.cpp): the queue's call to send, the TR, its
  // reply and the TR messages.
  void SendQueuedOrders();
  char CommOrderFO(int count, const std::vector<std::string>& records, int kind);
  void SetOrder(const terminal::TR_REPLY_INFO* reply);
  void OnGetMsg(const terminal::TR_MSG_INFO* message);

  // Quick orders of the order-status page (quick_order.cpp).
  void OpenQuickOrder(const std::string& action, const std::string& unused1, const std::string& price_type,
                      const std::string& account, const std::string& code, const std::string& unused2,
                      const std::string& order_number, const std::string& unused3, const std::string& price,
                      const std::string& quantity);
  winport::LRESULT OnQuickOrderResult(const winport::BYTE* record);
  // 1 when the order may be registered; otherwise shows why and gives 0.
  int CheckQuickOrder(const std::string& action, const CRequestOrder& order);

  // Real-time data (real_data.cpp).  Quote cache entries for the
  // strategies' codes; the order-notice subscription; the snapshot TR for
  // every cached code, or for `codes` (zero-filled buffers).
  void RegisterStrategySymbols();
  void RegisterOrderNotices();
  void RequestAllQuotes();
  void RequestQuotes(std::vector<std::string> codes);
  // The snapshot reply: prices into the cache, and a subscription per code.
  int OnQuoteReply(const terminal::TR_REPLY_INFO* reply);
  // Subscribes `code` to real-time quotes (never twice) / ends that.
  void CommReal(const std::string& code);
  void RemoveQuoteRegistration(const std::string& code);
  // UM_REALDATA (the real-time key) and UM_REALORDER (kind and record).
  winport::LRESULT OnRealData(const char* key);
  winport::LRESULT OnRealOrder(winport::WPARAM kind, const terminal::RealDataRecord* record);
  // An order notice: fills, partial fills and rejections settle the order,
  // the order log and the re-order entries.
  void ProcessRealFill(const terminal::RealDataRecord* record);

  // What the start-up and the user's actions left.
  bool sending() const { return m_bSending != 0; }
  winport::BYTE major_id() const { return m_nMajorID; }
  const std::string& media_code() const { return m_strMediaCode; }
  int current_tab() const { return m_nCurrentTab; }
  bool auto_order_started() const { return auto_order_started_; }
  std::size_t waiting_signals() const { return m_mapSignalWait.size(); }
  const terminal::FilledOrderSignal* waiting_signal(int timer_id) const;
  int signal_timer_id() const { return m_nSignalTimerID; }
  int reorder_timer_id() const { return m_nReOrderTimerID; }
  // The forced-square dialogs still open (they delete themselves).
  std::vector<CBatchSquareAllDlg*> forced_square_dialogs() const;
  const std::string& last_message() const { return m_strLastMsg; }
  const std::string& quick_action() const { return m_strQuickAction; }
  OrderLogManager* order_log_manager() const { return m_pOrderLogManager.get(); }
  StrategyManager* strategy_manager() const { return m_pStrategyManager.get(); }
  ConfigDlg* config_dlg() const { return m_pConfigDlg.get(); }
  terminal::VQButton& send_button() { return send_button_; }
  terminal::VQButton& test_button() { return test_button_; }
  terminal::VQLabel& state_label() { return state_label_; }
  terminal::VQLabel& title_label() { return title_label_; }
  terminal::VQLabel& message_label() { return message_label_; }
  terminal::VQTab& tab() { return tab_; }
  terminal::VQGroupBox& group_box() { return group_box_; }
  terminal::CTSOrder& order_control() { return order_control_; }

 private:
  int OnCreate();
  void OnInitialUpdate();
  void OnDestroy();
  void OnSize(int width, int height);
  winport::LRESULT OnGetData(winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply);

  // Start-up steps (view_startup.cpp).
  void LoadUserConfig();
  bool CreateControls();
  void LoadAccounts();
  int RegisterControls();
  void CreatePages();
  void UpdateSendState();
  void SetTabTexts();
  void ShowTestButton();

  // Consent (view_consent.cpp).
  void AskConsent();
  void CommWarning();
  void SetWarning(const terminal::TR_REPLY_INFO* reply);
  void CloseParentFrame();

  // Signal engine steps (signal_engine.cpp).
  // Registers the order in the order list under a new key and starts its
  // alarm; the list owns it then.  The key, or "" when none was free.
  std::string RegisterNewOrder(std::unique_ptr<CRequestOrder> order, int automatic);
  // Records an order that is not sent (no quantity) as refused.
  void RecordUnsentOrder(CRequestOrder& order, const std::string& reason);

  // Sends a page command to a page found by name; nothing when it is gone.
  std::optional<winport::LRESULT> SendToPage(std::string_view name, winport::WPARAM command, const char* text);

  terminal::VQButton send_button_;
  terminal::VQLabel state_label_;
  terminal::VQLabel message_label_;
  terminal::VQLabel title_label_;
  terminal::VQTab tab_;
  terminal::CTSOrder order_control_;
  terminal::VQButton test_button_;
  terminal::VQGroupBox group_box_;
  terminal::VQButton ts_matching_button_;
  terminal::VQButton account_status_button_;
  terminal::VQButton manual_order_button_;
  std::unique_ptr<OrderLogManager> m_pOrderLogManager;
  std::unique_ptr<StrategyManager> m_pStrategyManager;
  std::unique_ptr<ConfigDlg> m_pConfigDlg;
  int m_bSending = 0;
  winport::HWND m_hFrameWnd = 0;
  std::vector<std::string> m_vecSiseCodes;
  winport::BYTE m_nMajorID = 0;
  std::string m_strMediaCode;
  std::string m_strLastMsg;
  std::string m_strQuickAction;
  std::map<int, std::unique_ptr<terminal::FilledOrderSignal>> m_mapSignalWait;
  int m_nSignalTimerID = 11;
  int m_nReOrderTimerID = 10000;
  int m_nCurrentTab = -1;
  int m_nTSMatchingTimer = -1;
  std::string m_strTimerText;
  std::vector<winport::HWND> forced_square_windows_;
  bool auto_order_started_ = false;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_TRADEPILOT_VIEW_H_
