/*
 * Sends a cancel order for each listed order after one confirmation. The constructor corrects the
 * quantities before the base class receives them, and Execute later reads account, code, order
 * number and quantity back from the grid.
 */
#include "cancel_all_dlg.h"

#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

constexpr PickedOrdersDlg::Layout kLayout{CCancelAllDlg::kTemplateId, CCancelAllDlg::kGridId,
                                          CCancelAllDlg::kExecuteButtonId, CCancelAllDlg::kCloseButtonId,
                                          u8"일괄취소", u8" ", u8"주문취소전송", u8"주문취소전송실패"};

// A picked order's quantity as the cancel sends it: a negative one is 0.
std::vector<PickedOrder> WithoutNegativeQuantities(std::vector<PickedOrder> orders) {
  for (PickedOrder& order : orders) {
    // Only values below zero are rewritten: "-5" becomes "0", while "0" and "7" keep their text.
    if (winport::ToInt(order.quantity) < 0) order.quantity = "0";
  }
  return orders;
}

}  // namespace

CCancelAllDlg::CCancelAllDlg(winport::HWND parent, std::vector<PickedOrder> orders)
    : PickedOrdersDlg(kLayout, parent, "CCancelAllDlg", WithoutNegativeQuantities(std::move(orders))) {}

bool CCancelAllDlg::OnInitDialog() {
  note_.CreateChild("Static", hwnd(), kNoteId);
  CreateControls();
  return true;
}

// There is no selection here: the test passed to ConfirmationText accepts each row, and QueueRows
// supplies the rows to order.
void CCancelAllDlg::Execute() {
  const std::string text = ConfirmationText(
      cp949(u8"건수\t원주문\t계좌번호\t\t종목코드\t\n\n"), grid_.DataRows(),
      [&](int row) {
        return "[" + std::to_string(row) + "]\t" + grid_.CellText(kOrderNumberColumn, row) + "\t" +
               grid_.CellText(kAccountColumn, row) + "\t" + grid_.CellText(kCodeColumn, row) + "\t\n";
      },
      [](int) { return true; }, cp949(u8"위 내역으로 주문을 일괄전송 하시겠습니까?"));
  // Declining returns before QueueRows, so no order has been built yet.
  if (!ConfirmBatch(text, cp949(u8"일괄취소"))) return;
  QueueRows([&](int row) {
    auto order = NewOrder(grid_.CellText(kCodeColumn, row), grid_.CellText(kAccountColumn, row));
    order->m_strTradeType = cp949(u8"취소");
    // Names the order to be cancelled; the cancel itself is a new order.
    order->m_strOrgOrderNo = grid_.CellText(kOrderNumberColumn, row);
    order->m_strQuantity = grid_.CellText(kQuantityColumn, row);
    // Sent with the limit price type, price 0 and no type text, since a cancel sets no new price.
    QueueOrder(std::move(order), row, kPriceTypeLimit, 0, "");
  });
}

}  // namespace tradepilot
