// CBatchSquareAllDlg: the day-trading forced square of one strategy
// (template 14023), opened modeless by the view's forced-square check with
// the strategy's name and the caption "데이트레이딩용 강제청산 - H:M".
//
// 100 ms after it opens, and on every "잔고수신", it asks "JANGO001" for the
// balances of each account of the strategy and lists them below the grid's
// two heading rows, each selected ("√" in column 1; a click on it, or on the
// caption "선택" for every row, flips the mark).  "일괄청산" sends a market
// order of the opposite side for the squarable quantity of each selected row
// through the batch pattern (BatchOrderDlg) and stays disabled afterwards.
// A row whose squarable quantity is 0 is not ordered.
//
// Replies of a balance round that a new round replaced are ignored: each
// round after the first asks under a window id of its own.  Order notices
// (type 67) are registered for the accounts shown and released with the
// same accounts.  The dialog deletes itself when its window is gone; UI
// thread.
#ifndef TRADEPILOT_BATCH_SQUARE_ALL_DLG_H_
#define TRADEPILOT_BATCH_SQUARE_ALL_DLG_H_

#include <set>
#include <string>
#include <vector>

#include "batch_order_dlg.h"
#include "terminal/controls/vq_controls.h"

namespace tradepilot {

class CBatchSquareAllDlg : public BatchOrderDlg {
 public:
  static constexpr winport::UINT kTemplateId = 14023;
  static constexpr winport::UINT kStrategyCaptionId = 15200;
  static constexpr winport::UINT kStrategyLabelId = 15201;
  static constexpr winport::UINT kFetchButtonId = 15202;
  static constexpr winport::UINT kSquareButtonId = 15203;
  static constexpr winport::UINT kGridId = 15204;
  static constexpr std::uintptr_t kBalanceTimer = 2;
  static constexpr winport::UINT kBalanceTimerMs = 100;
  // The first balance row; rows 1 and 2 are the heading.
  static constexpr int kFirstRow = 3;

  enum Column {
    kSelectColumn = 1,
    kAccountColumn = 2,
    kNameColumn = 3,
    kSideColumn = 4,
    kSquarableColumn = 5,
    kAverageColumn = 6,
    kRateColumn = 7,
    kOrderSideColumn = 8,
    kQuantityColumn = 9,
    kOrderTypeColumn = 10,
    kPriceColumn = 11,
    kCurrentColumn = 12,
    kOrderNumberColumn = 13,
    kStatusColumn = 14,
    kCodeColumn = 15,
    kKeyColumn = 16,
  };

  // Create it with new: it deletes itself once its window is gone.
  CBatchSquareAllDlg(winport::HWND parent, std::string strategy, std::string caption);

  const std::string& strategy() const { return strategy_; }
  const std::string& caption() const { return caption_; }
  terminal::VQButton& fetch_button() { return fetch_button_; }
  terminal::VQButton& square_button() { return square_button_; }
  terminal::VQLabel& strategy_label() { return strategy_label_; }

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void PostNcDestroy() override { delete this; }

  void RequestBalances();
  void SquareSelected();

 private:
  void QueryBalance(const std::string& account);
  void OnBalanceData(const terminal::TR_REPLY_INFO& reply);
  void RegisterAccounts();
  void ClearRegistrations();
  void OnClickGrid(int col, int row);
  void OnTrData(winport::WPARAM wParam, const terminal::TR_REPLY_INFO& reply) override;
  void ShowReply(int row, const CRequestOrder& order, const OrderReplyRecord& record, bool refused,
                 const std::string& message) override;

  std::string strategy_;
  std::string caption_;
  std::uintptr_t timer_ = 0;
  winport::BYTE balance_round_id_ = 0;  // the window id the current round asks under
  bool asked_once_ = false;
  std::set<std::string> accounts_;  // of the rows shown: what the notices are registered for
  terminal::VQLabel strategy_caption_;
  terminal::VQLabel strategy_label_;
  terminal::VQButton fetch_button_;
  terminal::VQButton square_button_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_BATCH_SQUARE_ALL_DLG_H_
