// The headless quick-order dialog behind vqdlg_* (quick_order.h).
//
// Its public fields are what the user sees and may change before pressing the
// order button (IDOK).  The object owns itself: it is deleted when its window
// is destroyed.  UI thread only.
#ifndef TERMINAL_UTILBOX_QUICK_ORDER_DIALOG_H_
#define TERMINAL_UTILBOX_QUICK_ORDER_DIALOG_H_

#include <string>

#include "terminal/utilbox/quick_order.h"
#include "winport/shell/dialog.h"

namespace terminal {

class QuickOrderDlg : public winport::Dialog {
 public:
  QuickOrderDlg(QuickOrderAction action, const tagFU_JUMUN_WND_INFO& request, std::string password);

  QuickOrderAction action() const { return action_; }
  bool sent() const { return sent_; }

  std::string account;
  std::string code;
  std::int32_t price_type = kQuickPriceLimit;
  std::int32_t price_hundredths = 0;
  std::int32_t quantity = 0;
  std::int32_t original_order = 0;  // modify and cancel

  // Checks the fields and sends the order; a refusal is shown in a box and
  // the dialog stays open.
  void OnOK() override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void PostNcDestroy() override { delete this; }

 private:
  // The first refusal of the fields, or "" when they can be sent.
  std::string Refusal() const;
  void Report(const std::string& order_number);

  const QuickOrderAction action_;
  const winport::HWND owner_;
  const std::string password_;
  std::string message_;
  bool sent_ = false;
  bool closing_ = false;
};

}  // namespace terminal

#endif  // TERMINAL_UTILBOX_QUICK_ORDER_DIALOG_H_
