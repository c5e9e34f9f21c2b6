// CBalloonHelp: a popup in the shape of a speech balloon whose tail points at
// a pin point on the screen.  It shows an optional icon, a one-line bold title,
// an optional close box and a word-wrapped text, and closes itself on the
// input its options name (through thread hooks of the opening thread), after
// its lifetime, on a click of its close box, or on a click when it carries a
// link.
//
// Each balloon binds its own hooks, so several can be open at once; every
// hook is removed when the window is destroyed and, at the latest, when the
// object is deleted.  A balloon opened with BTO_FREE_ON_DESTROY (as PopUpTip
// opens it) deletes itself once its window is gone.  Painting is headless:
// Snapshot draws the window onto a bitmap.  Lives on the opening thread.
#ifndef BOOTLINE_APP_SKIN_BALLOON_HELP_H_
#define BOOTLINE_APP_SKIN_BALLOON_HELP_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/skin/balloon_geometry.h"
#include "winport/gfx/device_context.h"
#include "winport/gfx/icon.h"
#include "winport/ui/input.h"
#include "winport/ui/window.h"

namespace bootline {

using winport::DWORD;

inline constexpr DWORD BTO_DISMISS_LEFT_RELEASE = 0x0001;
inline constexpr DWORD BTO_DISMISS_MIDDLE_RELEASE = 0x0002;
inline constexpr DWORD BTO_DISMISS_RIGHT_RELEASE = 0x0004;
inline constexpr DWORD BTO_DISMISS_LEFT_PRESS = 0x0008;
inline constexpr DWORD BTO_DISMISS_MIDDLE_PRESS = 0x0010;
inline constexpr DWORD BTO_DISMISS_RIGHT_PRESS = 0x0020;
inline constexpr DWORD BTO_DISMISS_POINTER_MOVE = 0x0040;
inline constexpr DWORD BTO_DISMISS_KEY = 0x0080;
inline constexpr DWORD BTO_LINGER = 0x0100;
inline constexpr DWORD BTO_FREE_ON_DESTROY = 0x0200;
inline constexpr DWORD BTO_CLOSE_BOX = 0x0400;
inline constexpr DWORD BTO_BEVEL = 0x0800;
inline constexpr DWORD BTO_ALWAYS_ON_TOP = 0x1000;
inline constexpr DWORD BTO_NO_SYSTEM_SHADOW = 0x2000;
inline constexpr DWORD BTO_NO_FADE_SHOW = 0x4000;
inline constexpr DWORD BTO_NO_FADE_HIDE = 0x8000;

// Close-box drawing states.
inline constexpr winport::UINT DFCS_PUSHED = 0x0200;
inline constexpr winport::UINT DFCS_HOT = 0x1000;
inline constexpr winport::UINT DFCS_FLAT = 0x4000;
// Fades of the show and hide animation.
inline constexpr DWORD AW_BLEND = 0x00080000;
inline constexpr DWORD AW_HIDE = 0x00010000;

class CBalloonHelp : public winport::Window {
 public:
  CBalloonHelp();
  ~CBalloonHelp() override;

  // Opens a balloon that frees itself.  `icon_id` names a system icon (0:
  // none); `pin` is in the owner's client coordinates, or the screen's
  // without an owner.
  static void PopUpTip(std::string_view title, std::string_view text, winport::POINT pin, int icon_id, DWORD options,
                       winport::HWND owner, std::string_view link, int lifetime_ms);
  // TRUE when the window is up.
  winport::BOOL OpenBalloon(std::string_view title, std::string_view text, winport::POINT pin, DWORD options,
                            winport::HWND owner, std::string_view link, int lifetime_ms,
                            const winport::Icon* icon = nullptr);

  void UseIcon(const winport::Icon& icon);
  void UseIconResized(const winport::Icon& icon, int cx, int cy);
  void UseBitmapKeyed(const winport::Bitmap& bitmap, winport::COLORREF key);
  void UseBitmapWithMask(const winport::Bitmap& bitmap, const winport::Bitmap& mask);
  void SetLifetime(int lifetime_ms);
  void PinTo(int x, int y, winport::HWND owner);
  void Reveal();
  void Dismiss();

  // Opens a balloon's link; the host installs it (the launcher's browser
  // opener).  Returns the one it replaces.
  using LinkOpener = std::function<void(const std::string& link)>;
  static LinkOpener SetLinkOpener(LinkOpener opener);

  // The window as it shows: `backdrop` where the region leaves the screen.
  winport::Bitmap Snapshot(winport::COLORREF backdrop);

  DWORD options() const { return options_; }
  const winport::Region& region() const { return region_; }
  int quarter() const { return quarter_; }
  // The client rectangle in window coordinates.
  const winport::RECT& client_rect() const { return client_; }
  winport::UINT close_box_state() const { return close_box_state_; }
  DWORD last_animation() const { return last_animation_; }
  bool topmost() const { return topmost_; }
  const std::string& window_class() const { return window_class_; }
  int move_tolerance() const { return move_tolerance_; }
  void set_colours(winport::COLORREF background, winport::COLORREF text) {
    background_ = background;
    text_colour_ = text;
  }

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  void PostNcDestroy() override;

 protected:
  virtual void PaintFrame(winport::DeviceContext& dc);
  virtual void PaintBody(winport::DeviceContext& dc);
  virtual winport::SIZE MeasureCaption(winport::DeviceContext& dc, bool draw);
  virtual winport::SIZE MeasureText(winport::DeviceContext& dc, int top, bool draw);

 private:
  winport::POINT PinScreenPoint() const;
  winport::RECT MonitorWorkArea();
  winport::SIZE MeasureInside();
  void Reposition();
  void RepositionWhenOpen();
  winport::RECT CloseBoxRect() const;
  void OnMouseMove(winport::POINT point);
  void OnButtonUp(winport::POINT point);
  void DrawCloseBox(winport::DeviceContext& dc, const winport::RECT& box, winport::UINT state);

  void InstallHook(int kind, winport::HHOOK& hook);
  void RemoveHook(winport::HHOOK& hook);
  void RemoveHooks();
  winport::LRESULT OnKeyHook(int code, winport::WPARAM wParam, winport::LPARAM lParam);
  winport::LRESULT OnMouseHook(int code, winport::WPARAM wParam, winport::LPARAM lParam);
  winport::LRESULT OnOwnerMoveHook(int code, winport::WPARAM wParam, winport::LPARAM lParam);

  winport::HHOOK keyboard_hook_ = 0;
  winport::HHOOK mouse_hook_ = 0;
  winport::HHOOK owner_move_hook_ = 0;
  DWORD options_ = 0;
  int lifetime_ = 0;
  std::uintptr_t timer_id_ = 0;
  std::string text_;
  std::string link_;
  winport::HWND pin_owner_ = 0;
  winport::POINT pin_;
  winport::Icon icon_;
  winport::Font title_font_;
  winport::Font text_font_;
  winport::COLORREF background_;
  winport::COLORREF text_colour_;
  winport::RECT work_area_;
  winport::Region region_;
  winport::POINT pointer_origin_;
  winport::UINT close_box_state_ = 0;
  int move_tolerance_ = 3;
  // Headless stand-ins of what the window system keeps.
  int quarter_ = 0;
  winport::RECT client_;
  DWORD last_animation_ = 0;
  bool topmost_ = false;
  std::string window_class_;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_SKIN_BALLOON_HELP_H_
