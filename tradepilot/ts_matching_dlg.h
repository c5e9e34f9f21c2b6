// TSMatchingDlg: each strategy's link mode ("TS연결정보", template 14022),
// i.e. whether position signals after connecting count at once ("연속연결")
// or only once TradeStation's position has been flat ("신규연결").  The grid
// marks the chosen column of each strategy with "연결"; "저장" stores every
// strategy's mode and ends with OK, "취소" ends with Cancel and stores
// nothing.  Modal, UI thread; its creator owns it.
#ifndef TRADEPILOT_TS_MATCHING_DLG_H_
#define TRADEPILOT_TS_MATCHING_DLG_H_

#include <vector>

#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "winport/shell/dialog.h"

namespace tradepilot {

class TSMatchingDlg : public winport::Dialog, public winport::ControlEventSink {
 public:
  static constexpr winport::UINT kTemplateId = 14022;
  static constexpr winport::UINT kNewNoteId = 14195;
  static constexpr winport::UINT kContinuousNoteId = 14196;
  static constexpr winport::UINT kGridId = 15100;
  static constexpr winport::UINT kSaveButtonId = 15101;
  static constexpr winport::UINT kCancelButtonId = 15102;

  explicit TSMatchingDlg(winport::HWND parent);
  ~TSMatchingDlg() override;

  bool OnInitDialog() override;
  void OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) override;

  terminal::VQGrid& grid() { return grid_; }
  terminal::VQButton& save_button() { return save_button_; }
  terminal::VQButton& cancel_button() { return cancel_button_; }
  winport::Control& new_note() { return new_note_; }
  winport::Control& continuous_note() { return continuous_note_; }

 private:
  void Save();

  terminal::VQGrid grid_;
  terminal::VQButton save_button_;
  terminal::VQButton cancel_button_;
  winport::Control new_note_;
  winport::Control continuous_note_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_TS_MATCHING_DLG_H_
