// PickedOrdersDlg: what the batch cancel and the batch price-modify dialogs
// share on top of BatchOrderDlg.  The order-status page runs either modally
// with the unfilled orders the user picked (PickedOrder); the grid lists them
// (account, item code, item name, order number, price, quantity, a status,
// the reply message, one text of the dialog's own, the key), and every row is
// sent once on "주문실행".
//
// A reply writes its status into column 7: the dialog's sent text when the
// record was accepted, its failure text when refused, and the message into
// column 8.  An accepted order takes the order it replaces out of the order
// list (by order number and account).  UI thread; its creator owns it.
#ifndef TRADEPILOT_PICKED_ORDERS_DLG_H_
#define TRADEPILOT_PICKED_ORDERS_DLG_H_

#include <map>
#include <string>
#include <vector>

#include "batch_order_dlg.h"
#include "terminal/controls/vq_controls.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

// One unfilled order picked on the order-status page.
struct PickedOrder {
  std::string side;          // shown by the cancel dialog
  std::string account;
  std::string code;
  std::string name;          // filled by the dialog
  std::string order_number;
  std::string price;
  std::string quantity;
  std::string order_type;    // "지정가", "시장가" ...: the modify's price type
};

class PickedOrdersDlg : public BatchOrderDlg {
 public:
  enum Column {
    kAccountColumn = 1,
    kCodeColumn = 2,
    kNameColumn = 3,
    kOrderNumberColumn = 4,
    kPriceColumn = 5,
    kQuantityColumn = 6,
    kStatusColumn = 7,
    kMessageColumn = 8,
    kExtraColumn = 9,  // the cancel's side, the modify's order type
    kKeyColumn = 10,
  };

  // What tells the two dialogs apart (texts as UTF-8).
  struct Layout {
    winport::UINT template_id;
    winport::UINT grid_id;
    winport::UINT execute_id;
    winport::UINT close_id;
    const char8_t* caption;
    const char8_t* extra_caption;  // column 9
    const char8_t* sent_status;
    const char8_t* failed_status;
  };

  const std::vector<PickedOrder>& orders() const { return orders_; }
  terminal::VQButton& execute_button() { return execute_button_; }
  terminal::VQButton& close_button() { return close_button_; }

  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;

 protected:
  PickedOrdersDlg(const Layout& layout, winport::HWND parent, std::string log_name, std::vector<PickedOrder> orders);

  // Creates the grid and the buttons and lists the orders.
  void CreateControls();
  // The text of column 9 for `order`.
  virtual std::string ExtraText(const PickedOrder& order) const = 0;
  virtual void Execute() = 0;
  // Queues the order of every row with `order_for(row)` and sends them.
  template <typename OrderFor>
  void QueueRows(const OrderFor& order_for);

  std::vector<PickedOrder> orders_;
  terminal::VQButton execute_button_;
  terminal::VQButton close_button_;

 private:
  void ShowReply(int row, const CRequestOrder& order, const OrderReplyRecord& record, bool refused,
                 const std::string& message) override;
  void OnAccepted(CRequestOrder& order) override;

  const Layout layout_;
};

// Runs `Dialog` (a PickedOrdersDlg) modally over `picked`, keyed and so listed
// by order number; with nothing picked it only tells the user `none_text`.
template <typename Dialog>
void RunOnPicked(winport::HWND parent, std::map<std::string, PickedOrder> picked, std::u8string_view none_text) {
  if (picked.empty()) {
    winport::MessageBox(parent, winport::cp949(none_text), winport::cp949(u8"TS 자동주문"), winport::MB_ICONINFORMATION);
    return;
  }
  std::vector<PickedOrder> orders;
  for (auto& [number, order] : picked) orders.push_back(std::move(order));
  Dialog(parent, std::move(orders)).DoModal();
}

template <typename OrderFor>
void PickedOrdersDlg::QueueRows(const OrderFor& order_for) {
  for (int row = 1; row <= grid_.DataRows(); ++row) order_for(row);
  FinishQueueing();
  winport::EnableWindow(execute_button_.hwnd(), winport::FALSE);
}

}  // namespace tradepilot

#endif  // TRADEPILOT_PICKED_ORDERS_DLG_H_
