/*
 * Turns a list of picked orders into modify orders that share one price. The price edit is the
 * single source of that price: the spin button rewrites its text through SpinPrice, and Execute
 * reads it once for all rows. Execute checks the price, asks for confirmation, then builds and
 * queues one order per row. The grid, the confirmation and the queueing come from PickedOrdersDlg.
 */
#include "update_all_dlg.h"

#include <cmath>

#include "screen_log.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

constexpr PickedOrdersDlg::Layout kLayout{CUpdateAllDlg::kTemplateId, CUpdateAllDlg::kGridId,
                                          CUpdateAllDlg::kExecuteButtonId, CUpdateAllDlg::kCloseButtonId,
                                          u8"잔량일괄정정", u8"매매유형", u8"주문정정전송", u8"주문정정전송실패"};
constexpr int kSpinEvent = 1;

}  // namespace

std::string SpinPrice(const std::string& price, int direction) {
  double value = winport::ToDouble(price);
  // The step follows the price before the move: 2.99 goes up by 0.01 to 3.00, and 3.00 goes up by
  // 0.05 to 3.05.
  const double step = value < 3.0 ? 0.01 : 0.05;
  if (direction == 1) value += step;
  if (direction == 0) value -= step;
  // Below half a hundredth is nothing: sums of steps are not exact.
  if (value < 0.005) value = 0;
  return winport::Format("%.2f", value);
}

CUpdateAllDlg::CUpdateAllDlg(winport::HWND parent, std::vector<PickedOrder> orders)
    : PickedOrdersDlg(kLayout, parent, "CUpdateAllDlg", std::move(orders)) {}

bool CUpdateAllDlg::OnInitDialog() {
  price_label_.CreateChild("VQLabel", hwnd(), kPriceLabelId);
  price_edit_.CreateChild("VQEdit", hwnd(), kPriceEditId);
  spin_.CreateChild("VQSpin", hwnd(), kSpinId);
  price_label_.set_text(cp949(u8"정정가격"));
  price_edit_.set_text("");
  CreateControls();
  return true;
}

void CUpdateAllDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) {
  if (control_id == kSpinId && dispid == kSpinEvent && args.size() >= 2) {
    // The second argument must be 1 for the event to count; the first is the direction handed to
    // SpinPrice. Other spin events are dropped here and do not reach the base class.
    if (winport::VariantToInt(args[1]) != 1) return;
    const std::string price = SpinPrice(PriceText(), static_cast<int>(winport::VariantToInt(args[0])));
    price_edit_.set_text(price);
    return;
  }
  PickedOrdersDlg::OnControlEvent(control_id, dispid, args);
}

std::string CUpdateAllDlg::PriceText() const {
  return winport::Trim(price_edit_.text());
}

void CUpdateAllDlg::Execute() {
  const std::string price = PriceText();
  // A price that does not read as a positive number would modify every
  // order to 0.
  if (price.empty() || !(winport::ToDouble(price) > 0)) {
    // An empty field is just not filled in yet, so only text that was typed and refused is logged.
    if (!price.empty()) TP_LOG(u8"CUpdateAllDlg 정정가격 오류:[%s]", price.c_str());
    winport::MessageBox(hwnd(), cp949(u8"정정주문가격을 입력하십시요"), "", winport::MB_OK);
    winport::SetFocus(price_edit_.hwnd());
    return;
  }
  const std::string text = ConfirmationText(
      cp949(u8"건수\t원주문\t계좌번호\t\t종목코드\t가격\t\n\n"), grid_.DataRows(),
      [&](int row) {
        return "[" + std::to_string(row) + "]\t" + grid_.CellText(kOrderNumberColumn, row) + "\t" +
               grid_.CellText(kAccountColumn, row) + "\t" + grid_.CellText(kCodeColumn, row) + "\t" + price +
               "\t\n";
      },
      [](int) { return true; }, cp949(u8"위 내역으로 주문을 일괄전송 하시겠습니까?"));
  // Nothing has been queued up to here, so declining leaves all orders as they were.
  if (!ConfirmBatch(text, cp949(u8"일괄정정"))) return;
  // Rounding is needed because the product can fall just short: 2.55 * 100 gives
  // 254.99999999999997, which a plain cast would cut to 254 instead of 255.
  const std::int64_t hundredths = std::llround(winport::ToDouble(price) * 100);
  QueueRows([&](int row) {
    auto order = NewOrder(grid_.CellText(kCodeColumn, row), grid_.CellText(kAccountColumn, row));
    order->m_strTradeType = cp949(u8"정정");
    // The modify order names the order it changes by the number in its row.
    order->m_strOrgOrderNo = grid_.CellText(kOrderNumberColumn, row);
    order->m_strQuantity = grid_.CellText(kQuantityColumn, row);
    order->m_strPrice = price;
    // QueueOrder takes over the order, so it must be filled in completely before this call. The
    // price goes along twice, as the typed text in the order and as whole hundredths.
    QueueOrder(std::move(order), row, kPriceTypeLimit, hundredths, grid_.CellText(kExtraColumn, row));
  });
}

}  // namespace tradepilot
