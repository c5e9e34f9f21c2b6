// CSquareAllDlg: "일괄청산" of the balances picked on the group-balance page
// (template 14019), run modally by that page with the picked rows.  Every
// listed row is squared on "주문실행" through the batch pattern
// (BatchOrderDlg), once.  Each order is priced by the batch-square price
// setting: the quote of the side's price level when the setting is on and a
// quote is held, else a market order.  A row whose quantity is 0 is not
// ordered.  UI thread; its creator owns it.
#ifndef TRADEPILOT_SQUARE_ALL_DLG_H_
#define TRADEPILOT_SQUARE_ALL_DLG_H_

#include <optional>
#include <string>
#include <vector>

#include "batch_order_dlg.h"
#include "terminal/controls/vq_controls.h"

namespace tradepilot {

// One balance picked on the group-balance page.
struct SquareRow {
  std::string account;
  std::string code;
  std::string name;      // filled by the dialog
  std::string quantity;  // squarable
  std::string side;      // of the squaring order: "매도" or "매수"
};

// The quote-cache kind for the batch-square price type `price_type` and an
// order of `side`; nothing for a market order (type 0 or unknown).  A sell
// takes the first price group (1-5), anything else the second (6-10).
std::optional<int> BatchSquareQuoteKind(int price_type, const std::string& side);

class CSquareAllDlg : public BatchOrderDlg {
 public:
  static constexpr winport::UINT kTemplateId = 14019;
  static constexpr winport::UINT kGridId = 14181;
  static constexpr winport::UINT kExecuteButtonId = 15008;
  static constexpr winport::UINT kCloseButtonId = 15009;

  enum Column {
    kAccountColumn = 1,
    kCodeColumn = 2,
    kNameColumn = 3,
    kQuantityColumn = 4,
    kOrderTypeColumn = 5,
    kSideColumn = 6,
    kOrderNumberColumn = 7,
    kStatusColumn = 8,
    kMessageColumn = 9,
    kKeyColumn = 10,
  };

  CSquareAllDlg(winport::HWND parent, std::vector<SquareRow> rows);

  const std::vector<SquareRow>& rows() const { return rows_; }
  terminal::VQButton& execute_button() { return execute_button_; }
  terminal::VQButton& close_button() { return close_button_; }

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;

  void SquareRows();

 private:
  // The order's price text from the quote cache; nothing for a market order.
  std::optional<std::string> GetOrderPrice(const std::string& code, const std::string& side) const;
  std::string GetOrderTypeText(const std::string& code) const;
  void ShowReply(int row, const CRequestOrder& order, const OrderReplyRecord& record, bool refused,
                 const std::string& message) override;
  std::string ReplyMessage(const OrderReplyRecord& record, std::string_view raw) const override;

  std::vector<SquareRow> rows_;
  terminal::VQButton execute_button_;
  terminal::VQButton close_button_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_SQUARE_ALL_DLG_H_
