/*
 * Keeps the status button's state and draws it on request. WindowProc turns mouse, focus and
 * activation messages into the hovering and pressed flags, and Draw picks frame and icon position
 * from them. Redraw merely counts a request; pixels are produced when Draw or Snapshot is called.
 * Hovering and mouse capture go together, since capture is what lets the button see the mouse
 * leave.
 */
#include "status_button.h"

#include "resources.h"
#include "winport/gfx/sysparams.h"
#include "winport/ui/input.h"
#include "winport/base/messages.h"
#include "winport/base/paint_messages.h"

namespace talkwave {

namespace {

constexpr int kSide = 16;

// The upper bounds are exclusive: 15 is inside, 16 is outside. Under capture the coordinates can
// also be negative.
bool Inside(winport::POINT point) { return point.x >= 0 && point.y >= 0 && point.x < kSide && point.y < kSide; }

// A one-pixel 3D rectangle: `top_left` on the top and left edges,
// `bottom_right` on the bottom and right ones.
void Frame3d(winport::DeviceContext& dc, winport::COLORREF top_left, winport::COLORREF bottom_right) {
  dc.FillRect({0, 0, kSide, 1}, top_left);
  dc.FillRect({0, 0, 1, kSide}, top_left);
  // Drawn after the top and left edges, so the top-right and bottom-left corner pixels take the
  // bottom_right colour.
  dc.FillRect({0, kSide - 1, kSide, kSide}, bottom_right);
  dc.FillRect({kSide - 1, 0, kSide, kSide}, bottom_right);
}

}  // namespace

StatusButton::~StatusButton() {
  if (hwnd() != 0) winport::DestroyWindow(hwnd());
}

void StatusButton::Create(winport::HWND parent, winport::UINT id) {
  Window::Create("BUTTON", "", winport::WS_CHILD | winport::WS_VISIBLE, {0, 0, kSide, kSide}, parent, id);
}

void StatusButton::Place() {
  if (hwnd() != 0) winport::MoveWindow(hwnd(), 0, 0, kSide, kSide);
}

void StatusButton::SetIcons(winport::UINT in_icon) {
  const winport::Icon loaded = LoadIcon(in_icon);
  // An unknown id changes nothing, so icon() keeps naming the picture that is really drawn.
  if (loaded.empty()) return;
  icon_id_ = in_icon;
  icon_ = loaded;
  Redraw();
}

void StatusButton::SetTooltipText(winport::UINT string_id, bool activate) {
  const std::string_view text = LoadString(string_id);
  if (text.empty()) return;
  tooltip_id_ = string_id;
  tip_text_ = text;
  tip_active_ = activate;
}

void StatusButton::SetCursor(winport::UINT cursor_id) { cursor_id_ = cursor_id; }

void StatusButton::Draw(winport::DeviceContext& dc) const {
  const winport::COLORREF shadow = winport::GetSysColor(winport::COLOR_BTNSHADOW);
  const winport::COLORREF highlight = winport::GetSysColor(winport::COLOR_BTNHIGHLIGHT);
  // Pressed wins over hovering. Dark above and light below looks sunken; the hovering frame swaps
  // the two and looks raised.
  if (pressed_) {
    Frame3d(dc, shadow, highlight);
  } else if (hovering_) {
    Frame3d(dc, highlight, shadow);
  }
  if (icon_.empty()) return;
  const int shift = pressed_ ? 1 : 0;
  // Centres the icon: a 16-pixel one lands at 0, or at 1 while pressed.
  winport::DrawIcon(dc, (kSide - icon_.colour.width()) / 2 + shift, (kSide - icon_.colour.height()) / 2 + shift,
                    icon_);
}

winport::Bitmap StatusButton::Snapshot(const winport::Bitmap& under) const {
  // Works on a copy, so the parent's pixels stay as they were and show through wherever the button
  // draws nothing.
  winport::Bitmap pixels = under;
  winport::DeviceContext dc(pixels);
  Draw(dc);
  return pixels;
}

void StatusButton::StopHovering() {
  if (!hovering_) return;
  hovering_ = false;
  Redraw();
}

void StatusButton::OnMouseMove(winport::WPARAM keys, winport::POINT point) {
  const bool held = (keys & winport::MK_LBUTTON) != 0;
  if (Inside(point)) {
    // The button held down elsewhere does not start hovering here.
    if (hovering_ || !host_active_ || (held && !pressed_)) return;
    hovering_ = true;
    // With the capture, moves outside the button still arrive here, which is how leaving is
    // noticed.
    winport::SetCapture(hwnd());
    Redraw();
    return;
  }
  if (!hovering_) return;
  // The flag is cleared before the capture is released, because the release brings
  // WM_CAPTURECHANGED, whose handler acts while hovering is set.
  StopHovering();
  // While the mouse button is held the capture stays, so the release outside still reaches
  // OnButtonUp and ends the press.
  if (!held) winport::ReleaseCapture();
}

void StatusButton::OnButtonUp(winport::POINT point) {
  // A release without a press that began here is no click.
  if (!pressed_) return;
  // Cleared before the message is sent: SendMessage runs the parent's handler at once, and it
  // should find the button released.
  pressed_ = false;
  Redraw();
  if (Inside(point)) {
    // The low word carries the child id and the high word BN_CLICKED. A release outside the button
    // ends the press without sending this.
    winport::SendMessage(winport::GetParent(hwnd()), winport::WM_COMMAND, winport::MAKELONG(winport::GetDlgCtrlID(hwnd()), winport::BN_CLICKED),
                         static_cast<winport::LPARAM>(hwnd()));
  }
}

winport::LRESULT StatusButton::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_MOUSEMOVE:
      OnMouseMove(wParam, winport::PointOfLParam(lParam));
      return 0;
    case winport::WM_LBUTTONDOWN:
      pressed_ = true;
      Redraw();
      return 0;
    case winport::WM_LBUTTONUP:
      OnButtonUp(winport::PointOfLParam(lParam));
      return 0;
    case winport::WM_KILLFOCUS:
    case winport::WM_CANCELMODE:
      StopHovering();
      return 0;
    case winport::WM_ACTIVATE:
      host_active_ = wParam != 0;
      // Deactivation ends hovering at once, and OnMouseMove starts none until the host is active
      // again.
      if (!host_active_) StopHovering();
      return 0;
    case winport::WM_ENABLE:
      if (wParam == 0) StopHovering();
      return 0;
    case winport::WM_CAPTURECHANGED:
      if (hovering_) {
        if (winport::GetCapture() == hwnd()) winport::ReleaseCapture();
        Redraw();
      }
      return 0;
    case winport::WM_SETCURSOR:
      return cursor_id_ != 0 ? 1 : 0;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace talkwave
