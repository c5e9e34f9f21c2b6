// MultiBalanceDlg: the group-balance page across the top of the order-progress
// container (template 3100).  It shows the futures and options balances of
// one account, of all accounts, of an account group or of a strategy's group:
// one balance query "JANGO001" per account, then real-time balance notices
// keep the rows current.  Selected rows go to the batch square dialog, and
// the grid exports to Excel.
//
// A query is one QueryRound: a late reply of an earlier query is dropped, and
// "조회" comes back after the last reply or after the round's time-out.  A
// notice is applied only for an account of the current query.  UI thread only.
#ifndef TRADEPILOT_MULTI_BALANCE_DLG_H_
#define TRADEPILOT_MULTI_BALANCE_DLG_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "query_round.h"
#include "terminal/commgate/tr_records.h"
#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class MultiBalanceDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 3100;
  enum : winport::UINT {
    kAccountRadioId = 14052,
    kAccountComboId = 14510,
    kGroupRadioId = 14172,
    kGroupComboId = 14505,
    kStrategyRadioId = 14050,
    kStrategyComboId = 14507,
    kQueryButtonId = 14502,
    kSquareButtonId = 14506,
    kExcelButtonId = 14503,
    kGridId = 14504,
    kBackgroundId = 14509,
  };
  enum Column {
    kAccountColumn = 1, kNameColumn, kCodeColumn, kInstrumentColumn, kSideColumn, kCurrentColumn,
    kProfitColumn, kRateColumn, kAverageColumn, kQuantityColumn, kSquarableColumn,
  };
  // UM_REALORDER's notice kind of a balance notice.
  static constexpr winport::WPARAM kBalanceNotice = 34;

  explicit MultiBalanceDlg(winport::HWND parent);
  ~MultiBalanceDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  int expected_replies() const { return m_nExpected; }
  int received_replies() const { return m_nReceived; }
  terminal::VQGrid& grid() { return grid_; }
  terminal::VQCombo& account_combo() { return account_combo_; }
  terminal::VQCombo& group_combo() { return group_combo_; }
  terminal::VQRadio& group_radio() { return group_radio_; }
  terminal::VQRadio& strategy_radio() { return strategy_radio_; }
  terminal::VQButton& query_button() { return query_button_; }
  terminal::VQButton& square_button() { return square_button_; }
  terminal::VQButton& excel_button() { return excel_button_; }

  // Fills the account, strategy and group lists.
  void FillLists();
  void Query();

 private:
  struct Line;

  void SelectMode(winport::UINT radio_id);
  void RequestBalance(winport::HWND reply_window, const std::string& account);
  void OnBalanceReply(winport::WPARAM wParam, const terminal::TR_REPLY_INFO* reply);
  void OnQueryTimeout();
  void OnBalanceNotice(const terminal::RealDataRecord* record);
  void WriteRow(int row, const Line& line);
  void Release();
  void SquareSelected();
  void Layout(int width);
  bool ShowsAll() const;

  winport::BYTE m_nMajorID = 0;
  int m_bInit = 0;
  int m_nExpected = 0;
  int m_nReceived = 0;
  std::map<std::string, std::string> m_mapCodeName;
  std::map<std::string, std::string> m_mapAccountName;
  std::set<std::string> query_accounts_;  // as the query sent them
  QueryRound round_;

  terminal::VQRadio account_radio_;
  terminal::VQCombo account_combo_;
  terminal::VQRadio group_radio_;
  terminal::VQCombo group_combo_;
  terminal::VQRadio strategy_radio_;
  terminal::VQCombo strategy_combo_;
  terminal::VQButton query_button_;
  terminal::VQButton square_button_;
  terminal::VQButton excel_button_;
  terminal::VQGrid grid_;
  terminal::VQLabel background_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_MULTI_BALANCE_DLG_H_
