// OrderLogDlg: the order-status page ("주문현황", template 4015) of the
// order-progress container.  It shows today's order log of the data store,
// filtered by strategy, account and fill state; other parts of the system
// add and update its rows through UM_PAGE_COMMAND (page_command.h); it checks
// today's orders of every account against the server ("pihofidw", one
// account after the other, each with its saved password) and has the store
// repair its log from the answers; it opens the quick-order dialogs of the
// main form for the active row, the batch cancel and batch price-modify
// dialogs for the selected rows, and exports its grid.
//
// A server check is one QueryRound: "조회" comes back after the last reply
// or after a time-out, and a late reply of an earlier check is dropped.
// Quantities are read from the grid without their thousands separators.
// UI thread only.
#ifndef TRADEPILOT_ORDER_LOG_DLG_H_
#define TRADEPILOT_ORDER_LOG_DLG_H_

#include <map>
#include <string>
#include <vector>

#include "order_records.h"
#include "picked_orders_dlg.h"
#include "query_round.h"
#include "terminal/commgate/tr_records.h"
#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "terminal/userstore/order_log.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class OrderLogDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 4015;
  enum : winport::UINT {
    kStrategyLabelId = 14161,
    kStrategyComboId = 14029,
    kAccountLabelId = 14162,
    kAccountComboId = 14036,
    kRadioGroupId = 14163,
    kAllRadioId = 14037,
    kFilledRadioId = 14038,
    kUnfilledRadioId = 14039,
    kQueryButtonId = 14040,
    kBuyButtonId = 14041,
    kSellButtonId = 14042,
    kModifyButtonId = 14043,
    kCancelButtonId = 14044,
    kCancelAllButtonId = 14045,
    kModifyAllButtonId = 14046,
    kExcelButtonId = 14047,
    kGridId = 16041,
    kBackgroundId = 14095,
  };
  enum Column {
    kTimeColumn = 1, kStrategyColumn, kAccountColumn, kCodeColumn, kSideColumn, kQuantityColumn, kPriceColumn,
    kFilledQtyColumn, kFilledPriceColumn, kStateColumn, kPriceTypeColumn, kOrderNoColumn, kOrgOrderNoColumn,
    kMessageColumn, kKeyColumn, kRowKeyColumn,
  };
  enum FillFilter { kAllOrders = 0, kFilledOrders = 1, kUnfilledOrders = 2 };

  explicit OrderLogDlg(winport::HWND parent);
  ~OrderLogDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  int highlighted_row() const { return m_nSelectRow; }
  int replies_counted() const { return m_nReplyCount; }
  terminal::VQGrid& grid() { return grid_; }
  terminal::VQCombo& account_combo() { return account_combo_; }
  terminal::VQRadio& radio(FillFilter filter) { return radios_[filter]; }
  // A button of the page by its id; null for other ids.
  terminal::VQButton* button(winport::UINT id);

  void Reload();
  void ServerCheck();

 private:
  winport::LRESULT OnPageCommand(winport::WPARAM command, winport::LPARAM lParam);
  void FillStrategies();
  void FillAccounts();
  std::string FillFilterText();
  void FillLogRow(int row, const terminal::COrderLogData& entry);
  void AddOrderRow(const CRequestOrder* order);
  void UpdateOrderRow(const CRequestOrder* order);
  // Whether the strategy and account lists let `order` through.
  bool PassesFilters(const CRequestOrder& order);
  void WriteSideCells(int row, const std::string& account, const std::string& side, const std::string& quantity,
                      const std::string& price);
  // The cells a new row of `order` starts with: `time`, strategy, account,
  // code and the side cells.
  void WriteOrderCells(int row, const CRequestOrder& order, const std::string& time);
  void MarkOriginal(const std::string& original_number, const char8_t* state);
  void ShowLastRow();
  void SendCheck(int index);
  void OnCheckReply(winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply);
  void OnCheckTimeout();
  void OnTrMessage(const terminal::TR_MSG_INFO* message);
  void QuickOrder(winport::UINT button_id);
  // The selected rows the batch dialogs may take, keyed by order number.
  std::map<std::string, PickedOrder> PickOrders(bool for_modify);
  void CancelAll();
  void ModifyAll();
  void Layout(int width, int height);

  std::string m_strLastMsg;
  int m_nSelectRow = 0;
  winport::BYTE m_nMajorID = 0;
  int m_nReplyCount = -1;
  int m_nFillFilter = kAllOrders;
  QueryRound round_;
  winport::HWND check_window_ = 0;

  terminal::VQLabel strategy_label_;
  terminal::VQCombo strategy_combo_;
  terminal::VQLabel account_label_;
  terminal::VQCombo account_combo_;
  terminal::VQGroupBox radio_group_;
  terminal::VQRadio radios_[3];
  std::map<winport::UINT, terminal::VQButton> buttons_;
  terminal::VQGrid grid_;
  terminal::VQLabel background_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_LOG_DLG_H_
