// RiskNoticeDlg: the one-time risk notice ("위험공지") the user must accept
// before automatic ordering starts.  It shows the text of the run-time
// path's "\System\warning.txt" in a rich edit control, with OK and Cancel.
// Run modally on the UI thread by its creator, who owns it.
#ifndef TRADEPILOT_RISK_NOTICE_DLG_H_
#define TRADEPILOT_RISK_NOTICE_DLG_H_

#include <string>

#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class RiskNoticeDlg : public winport::Dialog {
 public:
  static constexpr winport::UINT kTemplateId = 14026;
  static constexpr winport::UINT kNoticeEditId = 14194;

  RiskNoticeDlg();
  ~RiskNoticeDlg() override;

  bool OnInitDialog() override;
  // The text the notice shows.
  std::string notice_text() const { return notice_.text(); }

 private:
  void ReadWarningText();

  winport::Control notice_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_RISK_NOTICE_DLG_H_
