// The control's 16 x 16 status button, as far as the control hands work to
// it: where it sits, which icon and tooltip show the state, and its hover
// cursor.  The button's window, drawing, tooltip window and clicks come with
// the button itself; until then these calls only remember what the control
// asked for.  Control's thread only.
#ifndef TALKWAVE_STATUS_BUTTON_H_
#define TALKWAVE_STATUS_BUTTON_H_

#include "winport/types.h"

namespace talkwave {

class StatusButton {
 public:
  // A visible child of `parent` at (0, 0), 16 x 16, with child id `id`.
  void Create(winport::HWND parent, winport::UINT id);
  // Places the button at (0, 0) with size 16 x 16.
  void Place();
  void SetIcons(winport::UINT in_icon);
  void SetTooltipText(winport::UINT string_id, bool activate);
  void SetCursor(winport::UINT cursor_id);

  winport::UINT icon() const { return icon_; }
  winport::UINT tooltip() const { return tooltip_; }

 private:
  winport::UINT icon_ = 0;
  winport::UINT tooltip_ = 0;
};

}  // namespace talkwave

#endif  // TALKWAVE_STATUS_BUTTON_H_
