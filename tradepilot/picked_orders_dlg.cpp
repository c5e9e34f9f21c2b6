/*
 * Lists the picked orders in a grid and updates their rows as replies arrive. Rows follow
 * `orders_`, so grid row 1 shows `orders_[0]`. A click on the execute button goes to the derived
 * dialog's `Execute`; the reply overrides then write status and message and drop the replaced
 * order from the order list.
 */
#include "picked_orders_dlg.h"

#include "screen_log.h"
#include "terminal/userstore/order_list.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

// The base takes the template id from the parameter because it is built before `layout_`.
// `layout_` is a copy, but its texts are pointers and must outlive the dialog.
PickedOrdersDlg::PickedOrdersDlg(const Layout& layout, winport::HWND parent, std::string log_name,
                                 std::vector<PickedOrder> orders)
    : BatchOrderDlg(layout.template_id, parent, std::move(log_name), kKeyColumn),
      orders_(std::move(orders)),
      layout_(layout) {
  set_caption(cp949(layout.caption));
}

// Calls the pure virtual `ExtraText`, so it must run once the derived object is complete, not from
// this class's constructor.
void PickedOrdersDlg::CreateControls() {
  grid_.CreateChild("VQGrid", hwnd(), layout_.grid_id);
  execute_button_.CreateChild("VQButton", hwnd(), layout_.execute_id);
  close_button_.CreateChild("VQButton", hwnd(), layout_.close_id);
  execute_button_.set_text(cp949(u8"주문실행"));
  close_button_.set_text(cp949(u8"닫기"));
  // The captions stand in the order of `Column`, with "Key" as the tenth.
  grid_.SetColumns({cp949(u8"계좌번호"), cp949(u8"종목코드"), cp949(u8"종목명"), cp949(u8"주문번호"), cp949(u8"단가"),
                    cp949(u8"수량"), cp949(u8"처리상태"), cp949(u8"메세지"), cp949(layout_.extra_caption), "Key"});
  grid_.SetProperty(terminal::dispid::kGridMaxRows, static_cast<std::int64_t>(orders_.size()));
  int row = 0;
  for (PickedOrder& order : orders_) {
    ++row;
    order.name = BatchItemName(order.code);
    grid_.SetCellText(kAccountColumn, row, order.account);
    grid_.SetCellText(kCodeColumn, row, order.code);
    grid_.SetCellText(kNameColumn, row, order.name);
    grid_.SetCellText(kOrderNumberColumn, row, order.order_number);
    grid_.SetCellText(kPriceColumn, row, order.price);
    grid_.SetCellText(kQuantityColumn, row, order.quantity);
    grid_.SetCellText(kExtraColumn, row, ExtraText(order));
  }
}

void PickedOrdersDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>&) {
  if (dispid != terminal::dispid::kClick) return;
  if (control_id == layout_.execute_id) Execute();
  if (control_id == layout_.close_id) EndDialog(winport::IDCANCEL);
}

void PickedOrdersDlg::ShowReply(int row, const CRequestOrder&, const OrderReplyRecord&, bool refused,
                                const std::string& message) {
  // Grid rows start at 1, so zero or less means there is no row to update.
  if (row <= 0) return;
  grid_.SetCellText(kStatusColumn, row, cp949(refused ? layout_.failed_status : layout_.sent_status));
  grid_.SetCellText(kMessageColumn, row, message);
}

void PickedOrdersDlg::OnAccepted(CRequestOrder& order) {
  TP_LOG(u8"%s 원주문 삭제 원주문번호:[%s]", log_name_.c_str(), order.m_strOrgOrderNo.c_str());
  terminal::COrderListManager::Instance().DeleteOrder(order.m_strOrgOrderNo, order.m_strAccount);
}

}  // namespace tradepilot
