// ForcedSquareDlg: the day-trading forced square of one strategy (template
// 14023), opened modeless by the view's forced-square check with the
// strategy's name and the caption "데이트레이딩용 강제청산 - H:M".  It holds
// what it was opened for; squaring the strategy's positions is the dialog's
// own work and is not done here.  The view owns it; UI thread.
#ifndef TRADEPILOT_FORCED_SQUARE_DLG_H_
#define TRADEPILOT_FORCED_SQUARE_DLG_H_

#include <string>

#include "winport/dialog.h"

namespace tradepilot {

class ForcedSquareDlg : public winport::Dialog {
 public:
  static constexpr winport::UINT kTemplateId = 14023;

  ForcedSquareDlg(winport::HWND parent, std::string strategy, std::string caption);
  ~ForcedSquareDlg() override;

  const std::string& strategy() const { return strategy_; }
  const std::string& caption() const { return caption_; }

 private:
  std::string strategy_;
  std::string caption_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_FORCED_SQUARE_DLG_H_
