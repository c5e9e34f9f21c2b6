// The control's 16 x 16 status button: a flat owner-drawn button whose icon
// and tooltip show the broadcast's state and whose click reaches the control
// as WM_COMMAND (BN_CLICKED) with its child id.
//
// It paints no background (what lies under it stays visible), only its icon
// (moved by one pixel while pressed) and, while hovering or pressed, a thin
// 3D frame.  Hovering starts when the mouse moves onto the button while its
// host is active, takes the mouse capture, and ends when the mouse leaves,
// the button loses the focus, the host is deactivated or disabled, or the
// mode is cancelled.  A tooltip string that is empty or missing leaves the
// tip as it was.  The button opens nothing itself.  Control's thread only.
#ifndef TALKWAVE_STATUS_BUTTON_H_
#define TALKWAVE_STATUS_BUTTON_H_

#include <string>

#include "winport/gfx/bitmap.h"
#include "winport/gfx/device_context.h"
#include "winport/gfx/icon.h"
#include "winport/base/types.h"
#include "winport/ui/window.h"

namespace talkwave {

class StatusButton : public winport::Window {
 public:
  ~StatusButton() override;

  // A visible child of `parent` at (0, 0), 16 x 16, with child id `id`.
  void Create(winport::HWND parent, winport::UINT id);
  // Places the button at (0, 0) with size 16 x 16.
  void Place();
  // The icon drawn in every state; redraws the button.
  void SetIcons(winport::UINT in_icon);
  void SetTooltipText(winport::UINT string_id, bool activate);
  // The cursor shown while the mouse is over the button.
  void SetCursor(winport::UINT cursor_id);

  winport::UINT icon() const { return icon_id_; }
  winport::UINT tooltip() const { return tooltip_id_; }
  const std::string& tip_text() const { return tip_text_; }
  bool tip_active() const { return tip_active_; }
  winport::UINT cursor() const { return cursor_id_; }
  bool hovering() const { return hovering_; }
  bool pressed() const { return pressed_; }
  // How often the button has asked to be drawn again.
  int redraws() const { return redraws_; }

  // Draws the button onto `dc` at its logical (0, 0).
  void Draw(winport::DeviceContext& dc) const;
  // The button drawn over `under` (the parent's pixels beneath it).
  winport::Bitmap Snapshot(const winport::Bitmap& under) const;

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

 private:
  void Redraw() { ++redraws_; }
  void StopHovering();
  void OnMouseMove(winport::WPARAM keys, winport::POINT point);
  void OnButtonUp(winport::POINT point);

  winport::UINT icon_id_ = 0;
  winport::Icon icon_;
  winport::UINT tooltip_id_ = 0;
  std::string tip_text_;
  bool tip_active_ = false;
  winport::UINT cursor_id_ = 0;
  bool host_active_ = true;
  bool hovering_ = false;
  bool pressed_ = false;
  int redraws_ = 0;
};

}  // namespace talkwave

#endif  // TALKWAVE_STATUS_BUTTON_H_
