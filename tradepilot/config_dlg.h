// ConfigDlg: the settings page of the view's tab (template 14011).  It shows
// the store's settings (batch-square price basis, link check, alarms,
// order-log retention) read once when the page is made, stores them on
// "저장", and deletes the order log of a date range on "데이터 삭제", after
// which the order-status page reloads.  The retention term must be a
// positive number of months.  UI thread only.
#ifndef TRADEPILOT_CONFIG_DLG_H_
#define TRADEPILOT_CONFIG_DLG_H_

#include <map>
#include <vector>

#include "tab_pages.h"
#include "terminal/controls/vq_controls.h"

namespace tradepilot {

class ConfigDlg : public TabPage, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 14011;
  enum : winport::UINT {
    kBatchSquareCheckId = 3071,
    kBatchSquarePriceId = 3052,
    kAlarmAutoCheckId = 1028,
    kAlarmAutoFileId = 1039,
    kAlarmAutoBrowseId = 1001,
    kAlarmSemiAutoCheckId = 1029,
    kAlarmSemiAutoFileId = 1040,
    kAlarmSemiAutoBrowseId = 1003,
    kTSMatchingCheckId = 3060,
    kAutoDeleteCheckId = 1122,
    kTermEditId = 1038,
    kFromDateId = 3041,
    kToDateId = 3070,
    kDeleteButtonId = 1002,
    kSaveButtonId = 14081,
    kBackgroundLabelId = 14078,
  };

  ConfigDlg() : TabPage(kTemplateId) {}

  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  terminal::VQCheckBox& check(winport::UINT id) { return checks_.at(id); }
  terminal::VQCombo& price_type() { return price_type_; }
  terminal::VQMaskEdit& alarm_auto_file() { return alarm_auto_file_; }
  terminal::VQMaskEdit& alarm_semi_auto_file() { return alarm_semi_auto_file_; }
  terminal::VQEdit& term() { return term_; }
  terminal::VQCalendar& from_date() { return from_date_; }
  terminal::VQCalendar& to_date() { return to_date_; }
  terminal::VQButton& save_button() { return save_button_; }
  terminal::VQButton& delete_button() { return delete_button_; }
  terminal::VQButton& auto_browse_button() { return auto_browse_button_; }
  terminal::VQButton& semi_auto_browse_button() { return semi_auto_browse_button_; }

 protected:
  bool OnCreatePage() override;

 private:
  void LoadSettings();
  void Save();
  void DeleteOrderLog();
  void ChooseWaveFile(terminal::VQMaskEdit& path);
  bool MainFormSending() const;

  std::map<winport::UINT, terminal::VQCheckBox> checks_;  // made in place: windows do not move
  std::map<winport::UINT, terminal::VQLabel> headings_;
  terminal::VQLabel background_;
  terminal::VQCombo price_type_;
  terminal::VQMaskEdit alarm_auto_file_;
  terminal::VQMaskEdit alarm_semi_auto_file_;
  terminal::VQEdit term_;
  terminal::VQCalendar from_date_;
  terminal::VQCalendar to_date_;
  terminal::VQButton save_button_;
  terminal::VQButton delete_button_;
  terminal::VQButton auto_browse_button_;
  terminal::VQButton semi_auto_browse_button_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_CONFIG_DLG_H_
