// TSLogDlg: the daily log viewer ("주문로그", template 14013), a lower page
// of the order-progress container.  "조회" loads the screen's daily log of
// the calendar's date ("<run-time path>\user\log\YYYYMMDD.txt", written by
// the logging library) into the grid, whose columns are the log's five.  A
// date that is not eight digits loads nothing, so the calendar's text never
// names another file.  UI thread only.
#ifndef TRADEPILOT_TS_LOG_DLG_H_
#define TRADEPILOT_TS_LOG_DLG_H_

#include <vector>

#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class TSLogDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 14013;
  enum : winport::UINT {
    kBackgroundId = 14700,
    kDateLabelId = 14701,
    kCalendarId = 3051,
    kQueryButtonId = 3039,
    kGridId = 16043,
  };

  explicit TSLogDlg(winport::HWND parent);
  ~TSLogDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  terminal::VQCalendar& calendar() { return calendar_; }
  terminal::VQButton& query_button() { return query_button_; }
  terminal::VQGrid& grid() { return grid_; }

 private:
  void LoadLog();

  terminal::VQLabel background_;
  terminal::VQLabel date_label_;
  terminal::VQCalendar calendar_;
  terminal::VQButton query_button_;
  terminal::VQGrid grid_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_TS_LOG_DLG_H_
