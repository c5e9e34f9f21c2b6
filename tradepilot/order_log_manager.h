// OrderLogManager: the order-progress container, the first page of the
// view's tab (template 14009).  It holds five pages of its own: the group
// balance across its top, always shown, and below it one of four pages at a
// time, chosen by four tab buttons: order status, trade manager, order log
// and strategy link information.  It creates, registers (by the names below),
// lays out and destroys them.  UI thread only.
#ifndef TRADEPILOT_ORDER_LOG_MANAGER_H_
#define TRADEPILOT_ORDER_LOG_MANAGER_H_

#include <memory>
#include <string_view>
#include <vector>

#include "multi_balance_dlg.h"
#include "order_log_dlg.h"
#include "strategy_info_dlg.h"
#include "tab_pages.h"
#include "terminal/controls/vq_controls.h"
#include "trade_manager_dlg.h"
#include "ts_log_dlg.h"

namespace tradepilot {

// Names of the container's pages in the window registry.
inline constexpr std::string_view kMultiBalanceName = "MultiBalanceDlg";
inline constexpr std::string_view kOrderLogName = "OrderLogDlg";
inline constexpr std::string_view kTradeManagerName = "TradeManagerDlg";
inline constexpr std::string_view kTSLogName = "TSLogDlg";
inline constexpr std::string_view kStrategyInfoName = "StrategyInfoDlg";

class OrderLogManager : public TabPage, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 14009;
  // The tab buttons, left to right, and the box behind them.
  enum : winport::UINT {
    kOrderStatusTabId = 14025,
    kTradeManagerTabId = 14026,
    kOrderLogTabId = 14027,
    kStrategyInfoTabId = 14028,
    kTabBoxId = 14024,
  };

  OrderLogManager() : TabPage(kTemplateId) {}
  ~OrderLogManager() override;

  MultiBalanceDlg* balance_page() const { return balance_.get(); }
  OrderLogDlg* order_status_page() const { return order_log_.get(); }
  TradeManagerDlg* trade_manager_page() const { return trade_manager_.get(); }
  TSLogDlg* log_page() const { return ts_log_.get(); }
  StrategyInfoDlg* strategy_info_page() const { return strategy_info_.get(); }
  // The tab button of `index` (0 to 3).
  terminal::VQRadio& tab_button(int index) { return tab_buttons_[index]; }

  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

 protected:
  bool OnCreatePage() override;

 private:
  // The lower pages in the order of their tab buttons.
  std::vector<winport::Dialog*> LowerPages() const;
  void ShowLowerPage(int index);
  void Layout(int width, int height);
  void DestroyPages();

  std::unique_ptr<MultiBalanceDlg> balance_;
  std::unique_ptr<OrderLogDlg> order_log_;
  std::unique_ptr<TradeManagerDlg> trade_manager_;
  std::unique_ptr<TSLogDlg> ts_log_;
  std::unique_ptr<StrategyInfoDlg> strategy_info_;
  terminal::VQRadio tab_buttons_[4];
  terminal::VQGroupBox tab_box_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_LOG_MANAGER_H_
