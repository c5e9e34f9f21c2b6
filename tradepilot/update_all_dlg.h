// CUpdateAllDlg: "잔량일괄정정", the new price for the unfilled orders picked
// on the order-status page (template 4016).  The user types one price (the
// spin button steps it by 0.05, by 0.01 below 3.00); on "주문실행" every
// listed order gets a modify order for its quantity at that price through
// the batch pattern.  An empty price, or one that is not a positive number,
// is refused before anything is sent.  A reply shows "주문정정전송", or
// "주문정정전송실패" when the modify was refused.  UI thread; its creator
// owns it.
#ifndef TRADEPILOT_UPDATE_ALL_DLG_H_
#define TRADEPILOT_UPDATE_ALL_DLG_H_

#include <string>
#include <vector>

#include "picked_orders_dlg.h"

namespace tradepilot {

// The price after one spin step from `price`: up for `direction` 1, down
// for 0, unchanged otherwise; never below 0.  "%.2f".
std::string SpinPrice(const std::string& price, int direction);

class CUpdateAllDlg : public PickedOrdersDlg {
 public:
  static constexpr winport::UINT kTemplateId = 4016;
  static constexpr winport::UINT kGridId = 3046;
  static constexpr winport::UINT kExecuteButtonId = 3047;
  static constexpr winport::UINT kCloseButtonId = 3048;
  static constexpr winport::UINT kPriceLabelId = 14169;
  static constexpr winport::UINT kPriceEditId = 3019;
  static constexpr winport::UINT kSpinId = 3020;

  CUpdateAllDlg(winport::HWND parent, std::vector<PickedOrder> orders);

  terminal::VQEdit& price_edit() { return price_edit_; }
  terminal::VQSpin& spin() { return spin_; }

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  void Execute() override;

 private:
  std::string ExtraText(const PickedOrder& order) const override { return order.order_type; }
  std::string PriceText() const;

  terminal::VQLabel price_label_;
  terminal::VQEdit price_edit_;
  terminal::VQSpin spin_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_UPDATE_ALL_DLG_H_
