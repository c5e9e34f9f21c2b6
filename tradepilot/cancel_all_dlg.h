// CCancelAllDlg: "일괄취소" of the unfilled orders picked on the order-status
// page (template 4017).  On "주문실행" every listed order gets a cancel order
// for its quantity (a negative quantity counts as 0) through the batch
// pattern; a reply shows "주문취소전송", or "주문취소전송실패" when the
// cancel was refused.  UI thread; its creator owns it.
#ifndef TRADEPILOT_CANCEL_ALL_DLG_H_
#define TRADEPILOT_CANCEL_ALL_DLG_H_

#include <string>
#include <vector>

#include "picked_orders_dlg.h"

namespace tradepilot {

class CCancelAllDlg : public PickedOrdersDlg {
 public:
  static constexpr winport::UINT kTemplateId = 4017;
  static constexpr winport::UINT kGridId = 3045;
  static constexpr winport::UINT kExecuteButtonId = 3043;
  static constexpr winport::UINT kCloseButtonId = 3044;
  static constexpr winport::UINT kNoteId = 14168;

  CCancelAllDlg(winport::HWND parent, std::vector<PickedOrder> orders);

  bool OnInitDialog() override;
  void Execute() override;

 private:
  std::string ExtraText(const PickedOrder& order) const override { return order.side; }

  winport::ActiveXControl note_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_CANCEL_ALL_DLG_H_
