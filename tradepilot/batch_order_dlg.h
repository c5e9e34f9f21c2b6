// BatchOrderDlg: what the four batch dialogs (forced square, batch square,
// batch cancel, batch price modify) share.  Rows sit in a grid with a key
// column; on the user's command the dialog asks for confirmation (unless the
// common setting "ENV_ORDER_CONFIRM" is "1"), queues one order per row in the
// data store's ready-order queue under this window, and calls SendReadyOrder
// once.  When the queue calls on the window (UM_PAGE_COMMAND 7) it sends the
// first 15 of its waiting records as one order TR "pibofwng" (30 in the
// descriptor's first parameter, the queue's batch number as its caller tag);
// the reply settles each order by its key, writes its result into the row
// that holds the key, and releases the batch its tag names.
//
// A send turn that finds no record releases the queue at once.  A reply
// record of a key the queue is not waiting to hear of changes nothing, and a
// late reply of a batch released by its time-out does not release the batch
// in flight now.  A dialog closed while its orders wait or fly leaves the
// queue to the queue's own rules: entries of a destroyed window leave it (and
// their orders the order list) and a batch whose window is gone is released.
// Passwords go only into the ready-order records.
// UI thread only.
#ifndef TRADEPILOT_BATCH_ORDER_DLG_H_
#define TRADEPILOT_BATCH_ORDER_DLG_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "order_records.h"
#include "order_tr.h"
#include "terminal/commgate/tr_records.h"
#include "terminal/controls/vq_grid.h"
#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

// Statuses the replies write.
std::string AcceptedStatusText();  // "주문확인"
std::string RefusedStatusText();   // "접수실패"

// The name of an item code from the code-selection library (market by
// InstrumentMarket), untrimmed.
std::string BatchItemName(const std::string& code);

class BatchOrderDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  ~BatchOrderDlg() override;

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  terminal::VQGrid& grid() { return grid_; }
  winport::BYTE window_id() const { return window_id_; }
  const std::string& last_message() const { return last_message_; }

 protected:
  // `log_name`: the class name the log lines carry; `key_column`: where a
  // row keeps its order key.
  BatchOrderDlg(winport::UINT template_id, winport::HWND parent, std::string log_name, int key_column);

  // Batch step 1: true when the orders may go (the setting is "1", or the
  // user answered Yes to `text` under `caption`).
  bool ConfirmBatch(const std::string& text, const std::string& caption);
  // The confirmation's list: `heading`, then `line(row)` for every row
  // from 1 to the smaller of `rows` and 20 that `listed(row)` accepts, then
  // "[...]\t..." when that count is 20, then three line ends and `question`.
  template <typename Line, typename Listed>
  static std::string ConfirmationText(std::string heading, int rows, const Line& line, const Listed& listed,
                                      std::string_view question);

  // Batch step 2 for one order, built by the caller with its texts: gives it
  // a key ("전부", "수동" and `price_type` when not empty), registers it in
  // the order list, queues its record (the action of its trade type,
  // `record_price_type`, `price_hundredths`) and writes the key into `row`.
  // "" when no key was free (nothing queued).
  std::string QueueOrder(std::unique_ptr<CRequestOrder> order, int row, char record_price_type,
                         std::int64_t price_hundredths, std::string_view price_type);
  // After the rows: SendReadyOrder.
  void FinishQueueing();

  // The row whose key column holds `key` (by value); 0 when none.
  int FindKeyRow(int key) const;

  // A new order with the dialog's defaults for `code` (securities firm, user
  // id), `account` as sent ('-' removed, "31" for eight characters) and its
  // saved password, and the send time.
  static std::unique_ptr<CRequestOrder> NewOrder(const std::string& code, const std::string& account);

  // Batch step 3, on the queue's call.
  void SendQueuedOrders();
  // Batch step 4: the order TR's reply.
  void OnOrderReply(const terminal::TR_REPLY_INFO& reply);

  // A reply record's order after the order list and the order log have it:
  // write the result into `row` (0: the row is gone).  `refused`: by the
  // record's own flag.
  virtual void ShowReply(int row, const CRequestOrder& order, const OrderReplyRecord& record, bool refused,
                         const std::string& message) = 0;
  // An accepted order, after it was stored: what else it settles.
  virtual void OnAccepted(CRequestOrder&) {}
  // UM_TRDATA: the order reply unless the dialog reads other TRs too.
  virtual void OnTrData(winport::WPARAM wParam, const terminal::TR_REPLY_INFO& reply);
  // The message shown and stored for a reply record (trimmed by default).
  virtual std::string ReplyMessage(const OrderReplyRecord& record, std::string_view raw) const;

  const std::string log_name_;
  std::string send_title_;  // CP949; frames the order TR's log lines when set
  const int key_column_;
  winport::BYTE window_id_ = 0;
  std::string media_code_;
  std::string last_message_;
  terminal::VQGrid grid_;

 private:
  void OnTrMessage(const terminal::TR_MSG_INFO& message);
  void SendBatch(const std::vector<std::string>& records);
  void ApplyReplyRecord(const OrderReplyRecord& record, std::string_view raw);
};

template <typename Line, typename Listed>
std::string BatchOrderDlg::ConfirmationText(std::string heading, int rows, const Line& line, const Listed& listed,
                                            std::string_view question) {
  constexpr int kListedRows = 20;
  const int count = std::min(rows, kListedRows);
  for (int row = 1; row <= count; ++row) {
    if (listed(row)) heading += line(row);
  }
  if (count == kListedRows) heading += "[...]\t...";
  heading += "\n\n\n";
  heading += question;
  return heading;
}

}  // namespace tradepilot

#endif  // TRADEPILOT_BATCH_ORDER_DLG_H_
