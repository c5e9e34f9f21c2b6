/*
 * Shows a balloon window pinned to a point, sizes it to its caption and text, and closes it on a
 * timer, a click, a key or a pointer movement. OpenBalloon stores the settings, creates the
 * window, lets Reposition measure and place it, then installs hooks and reveals it. Hooks post
 * WM_CLOSE, and that message, the timer and clicks inside the balloon end in Dismiss. Destroying
 * the window removes the hooks and may delete the object, so code that calls Dismiss must not use
 * members afterwards. Painting goes through the same routines as measuring, which keeps layout and
 * drawing in step.
 */
#include "app/skin/balloon_help.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "winport/gfx/sysparams.h"
#include "winport/ui/message_loop.h"
#include "winport/base/paint_messages.h"

namespace bootline {

using winport::DeviceContext;
using winport::LRESULT;
using winport::POINT;
using winport::RECT;
using winport::SIZE;

namespace {

constexpr std::uintptr_t kLifetimeTimer = 1;
// Any of these option bits makes OpenBalloon install the mouse hook.
constexpr DWORD kCloseTriggers = 0x007F;
// Any of these bits makes OpenBalloon take the mouse capture if no window has it.
constexpr DWORD kReleaseTriggers = 0x0007;
// The bits that the first Dismiss of a lingering balloon takes out of options_.
constexpr DWORD kLingerCleared = 0x017F;
// Bit 31 of a keyboard hook's lParam is set while the key is being released.
constexpr winport::LPARAM kKeyGoingUp = winport::LPARAM{1} << 31;

// Guards link_opener, which all balloons share.
std::mutex opener_mutex;
CBalloonHelp::LinkOpener link_opener;

// The right and bottom edges lie outside, so rectangles that touch never both claim a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The top-level window of `owner`, else the first visible top-level window
// of this thread, as the platform's safe owner is.
winport::HWND SafeOwner(winport::HWND owner) {
  if (winport::IsWindow(owner)) {
    while (winport::GetParent(owner) != 0) owner = winport::GetParent(owner);
    return owner;
  }
  // Passing the last window found as the "after" argument walks the top-level windows one by one.
  for (winport::HWND w = winport::FindWindowEx(0, 0, nullptr, nullptr); w != 0;
       w = winport::FindWindowEx(0, w, nullptr, nullptr)) {
    if (winport::IsOwnedByCurrentThread(w) && winport::IsWindowVisible(w)) return w;
  }
  return 0;
}

}  // namespace

CBalloonHelp::CBalloonHelp()
    : background_(winport::GetSysColor(winport::COLOR_INFOBK)),
      text_colour_(winport::GetSysColor(winport::COLOR_INFOTEXT)) {
  const int hover = winport::GetUiSettings().mouse_hover_width;
  // A setting of zero or less leaves the member's initial tolerance in place.
  if (hover > 0) move_tolerance_ = hover;
}

CBalloonHelp::~CBalloonHelp() {
  // Deleting the balloon closes its window without a second delete.
  options_ &= ~BTO_FREE_ON_DESTROY;
  if (hwnd() != 0) winport::DestroyWindow(hwnd());
  // Also needed when no window was ever created: PinTo may already have installed the owner hook,
  // whose callback holds this object's address.
  RemoveHooks();
}

CBalloonHelp::LinkOpener CBalloonHelp::SetLinkOpener(LinkOpener opener) {
  std::lock_guard lock(opener_mutex);
  // Returns the opener it replaces, so a caller can put the old one back.
  return std::exchange(link_opener, std::move(opener));
}

void CBalloonHelp::PopUpTip(std::string_view title, std::string_view text, POINT pin, int icon_id, DWORD options,
                            winport::HWND owner, std::string_view link, int lifetime_ms) {
  // The balloon owns itself once open: PostNcDestroy deletes it when its window goes. If opening
  // fails, the last line deletes it here.
  auto* balloon = new CBalloonHelp;
  if (icon_id != 0) {
    // The icon is scaled to the larger of the small icon and the caption button, so it fills the
    // caption row beside a close box.
    const int cx = std::max(winport::GetSystemMetrics(winport::SM_CXSMICON), winport::GetSystemMetrics(winport::SM_CXSIZE));
    const int cy = std::max(winport::GetSystemMetrics(winport::SM_CYSMICON), winport::GetSystemMetrics(winport::SM_CYSIZE));
    const winport::Icon icon = winport::LoadSystemIcon(icon_id, cx, cy);
    if (!icon.empty()) balloon->UseIconResized(icon, cx, cy);
  }
  if (!balloon->OpenBalloon(title, text, pin, options | BTO_FREE_ON_DESTROY, owner, link, lifetime_ms)) delete balloon;
}

winport::BOOL CBalloonHelp::OpenBalloon(std::string_view title, std::string_view text, POINT pin, DWORD options,
                                        winport::HWND owner, std::string_view link, int lifetime_ms,
                                        const winport::Icon* icon) {
  text_ = text;
  // No window exists yet, so this only stores the pin and sets the owner hook; the first placement
  // comes after Create.
  PinTo(pin.x, pin.y, owner);
  options_ = options;
  link_ = link;
  lifetime_ = lifetime_ms;
  if (icon != nullptr) UseIcon(*icon);
  const winport::HWND safe_owner = SafeOwner(owner);
  // The owner hook may be installed by now; it stays until the destructor removes it.
  if (safe_owner == 0) return winport::FALSE;
  text_font_ = winport::DefaultGuiFont();
  title_font_ = text_font_;
  title_font_.weight = winport::FW_BOLD;
  window_class_ = (options_ & BTO_NO_SYSTEM_SHADOW) ? "BalloonHelpClass" : "BalloonHelpClassDS";
  const winport::UiSettings settings = winport::GetUiSettings();
  // Either setting being off turns off both fades.
  if (!settings.tooltip_animation || !settings.tooltip_fade) options_ |= BTO_NO_FADE_SHOW | BTO_NO_FADE_HIDE;
  topmost_ = (options_ & BTO_ALWAYS_ON_TOP) != 0;
  // The size is a placeholder. The title is kept as the window's text, so the caption can be
  // measured only once the window exists.
  if (!Create(window_class_, title, winport::WS_POPUP, RECT{0, 0, 10, 10})) return winport::FALSE;
  Reposition();
  if (options_ & kCloseTriggers) {
    // Taken before the hook goes in: pointer travel is measured from this position.
    pointer_origin_ = winport::GetCursorPos();
    InstallHook(winport::WH_MOUSE, mouse_hook_);
  }
  // A capture that another window of this thread holds is left alone.
  if ((options_ & kReleaseTriggers) && winport::GetCapture() == 0) winport::SetCapture(hwnd());
  if (options_ & BTO_DISMISS_KEY) InstallHook(winport::WH_KEYBOARD, keyboard_hook_);
  Reveal();
  return winport::TRUE;
}

void CBalloonHelp::UseIcon(const winport::Icon& icon) { UseBitmapWithMask(icon.colour, icon.mask); }

void CBalloonHelp::UseBitmapWithMask(const winport::Bitmap& bitmap, const winport::Bitmap& mask) {
  icon_ = {bitmap, mask};
  RepositionWhenOpen();
}

void CBalloonHelp::UseBitmapKeyed(const winport::Bitmap& bitmap, winport::COLORREF key) {
  winport::Bitmap mask(bitmap.width(), bitmap.height(), winport::RGB(0, 0, 0));
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      // Pixels of the key colour turn white in the mask, marking them transparent; all others stay
      // black and opaque.
      if (bitmap.GetPixel(x, y) == key) mask.SetPixel(x, y, winport::RGB(255, 255, 255));
    }
  }
  UseBitmapWithMask(bitmap, mask);
}

void CBalloonHelp::UseIconResized(const winport::Icon& icon, int cx, int cy) {
  // The icon over the background, scaled smoothly, keyed on the background.
  winport::Bitmap natural(icon.colour.width(), icon.colour.height(), background_);
  DeviceContext natural_dc(natural);
  winport::DrawIcon(natural_dc, 0, 0, icon);
  winport::Bitmap sized(cx, cy, background_);
  DeviceContext sized_dc(sized);
  sized_dc.SetStretchBltMode(winport::HALFTONE);
  sized_dc.StretchBlt({0, 0, cx, cy}, natural, {0, 0, natural.width(), natural.height()});
  // Only pixels that still equal the background exactly drop out. Edge pixels that the scaling
  // blended stay, so they suit the background colour of this moment.
  UseBitmapKeyed(sized, background_);
}

void CBalloonHelp::SetLifetime(int lifetime_ms) {
  lifetime_ = lifetime_ms;
  // Before the window exists the value is only stored; Reveal starts the timer from it.
  if (hwnd() == 0) return;
  if (lifetime_ms > 0) {
    // Reusing the same timer id restarts the countdown instead of adding a second timer.
    timer_id_ = winport::SetTimer(hwnd(), kLifetimeTimer, static_cast<winport::UINT>(lifetime_ms));
  } else {
    winport::KillTimer(hwnd(), kLifetimeTimer);
  }
}

// With an owner, x and y count from the top left of its window and the balloon follows its moves;
// without one they are screen coordinates.
void CBalloonHelp::PinTo(int x, int y, winport::HWND owner) {
  pin_ = {x, y};
  pin_owner_ = owner;
  if (owner != 0) {
    InstallHook(winport::WH_CALLWNDPROCRET, owner_move_hook_);
  } else {
    RemoveHook(owner_move_hook_);
  }
  RepositionWhenOpen();
}

void CBalloonHelp::Reveal() {
  // Shows the balloon without taking the focus from the window the user is working in.
  winport::ShowWindow(hwnd(), winport::SW_SHOWNOACTIVATE);
  // A lingering balloon gets no countdown here; its first Dismiss starts it.
  if (!(options_ & BTO_LINGER)) SetLifetime(lifetime_);
}

void CBalloonHelp::Dismiss() {
  if (options_ & BTO_LINGER) {
    // The first request only takes the triggers away and starts the lifetime.
    options_ &= ~kLingerCleared;
    SetLifetime(lifetime_);
    return;
  }
  winport::ShowWindow(hwnd(), winport::SW_HIDE);
  if (winport::GetCapture() == hwnd()) winport::ReleaseCapture();
  // This may delete the object through PostNcDestroy, so nothing may follow it.
  winport::DestroyWindow(hwnd());
}

POINT CBalloonHelp::PinScreenPoint() const {
  if (pin_owner_ == 0) return pin_;
  const RECT owner = winport::GetWindowRect(pin_owner_);
  return {pin_.x + owner.left, pin_.y + owner.top};
}

RECT CBalloonHelp::MonitorWorkArea() {
  // The area is looked up once and kept until Reposition empties it, so measuring and placing use
  // the same monitor.
  if (work_area_.Width() <= 0 || work_area_.Height() <= 0) work_area_ = winport::WorkAreaNearest(PinScreenPoint());
  return work_area_;
}

// Lays out icon, title and close box in one row, and paints them too when draw is set. Widths add
// up with a gap before each part after the first: an icon of 16, a box of 18 and a title of 100
// need 16 + 26 + 108 = 150. The height is that of the tallest part.
SIZE CBalloonHelp::MeasureCaption(DeviceContext& dc, bool draw) {
  const RECT client{0, 0, client_.Width(), client_.Height()};
  RECT title_area = client;
  int parts = 0;
  SIZE size;
  if (!icon_.empty()) {
    size.cx += icon_.colour.width();
    size.cy = std::max<winport::LONG>(size.cy, icon_.colour.height());
    if (draw) winport::DrawIcon(dc, 0, 0, icon_);
    title_area.left += icon_.colour.width();
    ++parts;
  }
  if (options_ & BTO_CLOSE_BOX) {
    const int cx = winport::GetSystemMetrics(winport::SM_CXSIZE), cy = winport::GetSystemMetrics(winport::SM_CYSIZE);
    size.cx += cx + (parts > 0 ? kBalloonGap : 0);
    size.cy = std::max<winport::LONG>(size.cy, cy);
    if (draw) DrawCloseBox(dc, CloseBoxRect(), close_box_state_ ? close_box_state_ : DFCS_FLAT);
    title_area.right -= cx;
    ++parts;
  }
  // Without a window there is no title to measure.
  const std::string title = hwnd() != 0 ? winport::GetWindowText(hwnd()) : std::string();
  if (!title.empty()) {
    dc.SelectFont(title_font_);
    RECT measured{0, 0, 0, 0};
    dc.DrawText(title, measured,
                winport::DT_CALCRECT | winport::DT_NOPREFIX | winport::DT_EXPANDTABS | winport::DT_SINGLELINE);
    size.cx += measured.Width() + (parts > 0 ? kBalloonGap : 0);
    size.cy = std::max(size.cy, measured.Height());
    if (draw) {
      dc.SetBkMode(winport::TRANSPARENT);
      dc.SetTextColor(text_colour_);
      dc.DrawText(title, title_area,
                  winport::DT_NOPREFIX | winport::DT_EXPANDTABS | winport::DT_SINGLELINE | winport::DT_CENTER);
    }
  }
  return size;
}

SIZE CBalloonHelp::MeasureText(DeviceContext& dc, int top, bool draw) {
  const RECT work = MonitorWorkArea();
  // Text wraps at half the work area's width, rounded up: 960 for 1920.
  RECT rect{0, top, (work.Width() + 1) / 2, work.Height()};
  if (text_.empty()) {
    rect = {0, top, 0, top};
  } else {
    dc.SelectFont(text_font_);
    // DT_CALCRECT shrinks rect to the wrapped text without drawing; the real drawing below then
    // uses that rectangle.
    dc.DrawText(text_, rect, winport::DT_CALCRECT | winport::DT_NOPREFIX | winport::DT_EXPANDTABS | winport::DT_WORDBREAK);
    if (draw) {
      dc.SetBkMode(winport::TRANSPARENT);
      dc.SetTextColor(text_colour_);
      dc.DrawText(text_, rect, winport::DT_NOPREFIX | winport::DT_EXPANDTABS | winport::DT_WORDBREAK);
    }
  }
  return {rect.Width(), rect.Height()};
}

SIZE CBalloonHelp::MeasureInside() {
  // Measuring text needs a device context but no pixels, so a 1 × 1 bitmap is enough.
  winport::Bitmap scratch(1, 1);
  DeviceContext dc(scratch);
  const SIZE caption = MeasureCaption(dc, false);
  const SIZE text = MeasureText(dc, 0, false);
  // The gap is counted even when the caption is empty, matching the offset PaintBody uses for the
  // text.
  return {std::max(caption.cx, text.cx), caption.cy + text.cy + kBalloonGap};
}

void CBalloonHelp::PaintBody(DeviceContext& dc) {
  const SIZE caption = MeasureCaption(dc, true);
  MeasureText(dc, caption.cy + kBalloonGap, true);
}

void CBalloonHelp::Reposition() {
  const SIZE inside = MeasureInside();
  // Contents of 200 × 64 make a window of 216 × 100.
  const int width = inside.cx + 2 * kBalloonFrame;
  const int height = inside.cy + 2 * kBalloonFrame + kBalloonTail;
  // A moved pin point may lie on another monitor.
  work_area_ = RECT{};
  const BalloonPlacement placement = PlaceBalloon(PinScreenPoint(), MonitorWorkArea(), width, height);
  quarter_ = placement.quarter;
  // Taken from a window at 0,0, so client_ is relative to the window, as painting needs it.
  client_ = BalloonClientRect({0, 0, width, height}, quarter_);
  winport::MoveWindow(hwnd(), placement.position.x, placement.position.y, width, height, winport::TRUE);
  winport::Region region = BalloonRegion(placement.shape, width);
  if (!(region == region_)) region_ = std::move(region);
}

void CBalloonHelp::RepositionWhenOpen() {
  if (hwnd() != 0) Reposition();
}

void CBalloonHelp::PaintFrame(DeviceContext& dc) {
  const RECT window = winport::GetWindowRect(hwnd());
  // Keeps the fill off the client area, which is painted separately; the clip is lifted again
  // before the outlines are drawn.
  dc.ExcludeClipRect(client_);
  dc.FillRect({0, 0, window.Width(), window.Height()}, background_);
  dc.SetClip(std::nullopt);
  using winport::GetBValue, winport::GetGValue, winport::GetRValue;
  if (options_ & BTO_BEVEL) {
    // Lightens without overflow: 225 gives 245 and 255 stays 255.
    const auto highlight = [](winport::BYTE bg) { return static_cast<winport::BYTE>(bg / 3 + 170); };
    const auto shadow = [](winport::BYTE bg, winport::BYTE fg) { return static_cast<winport::BYTE>(fg / 3 + 2 * (bg / 3)); };
    winport::Region moved = region_;
    moved.Offset(1, 1);
    dc.FrameRgn(moved,
                winport::RGB(highlight(GetRValue(background_)), highlight(GetGValue(background_)),
                             highlight(GetBValue(background_))),
                2, 2);
    // The region was moved by +1, so -2 leaves it one pixel up and left of its true place.
    moved.Offset(-2, -2);
    dc.FrameRgn(moved,
                winport::RGB(shadow(GetRValue(background_), GetRValue(text_colour_)),
                             shadow(GetGValue(background_), GetGValue(text_colour_)),
                             shadow(GetBValue(background_), GetBValue(text_colour_))),
                2, 2);
  }
  dc.FrameRgn(region_, text_colour_, 1, 1);
}

// In client coordinates, at the top right. Drawing and hit tests share it, so the visible box is
// the one that reacts.
RECT CBalloonHelp::CloseBoxRect() const {
  const int right = client_.Width();
  return {right - winport::GetSystemMetrics(winport::SM_CXSIZE), 0, right, winport::GetSystemMetrics(winport::SM_CYSIZE)};
}

void CBalloonHelp::DrawCloseBox(DeviceContext& dc, const RECT& box, winport::UINT state) {
  // A cross; a frame round it while hot, the box sunk while pushed.
  const bool pushed = (state & DFCS_PUSHED) != 0;
  if (pushed) dc.FillRect(box, winport::GetSysColor(winport::COLOR_BTNFACE));
  if (state & DFCS_HOT) dc.FrameRect(box, text_colour_);
  const int inset = 5 + (pushed ? 1 : 0);
  dc.SelectPen({text_colour_, 2});
  dc.Line({box.left + inset, box.top + inset}, {box.right - inset + 1, box.bottom - inset + 1});
  dc.Line({box.right - inset, box.top + inset}, {box.left + inset - 1, box.bottom - inset + 1});
}

void CBalloonHelp::OnMouseMove(POINT point) {
  if (!(options_ & BTO_CLOSE_BOX)) return;
  const winport::UINT pressed = close_box_state_ & DFCS_PUSHED;
  winport::UINT state = DFCS_FLAT;
  if (Inside(CloseBoxRect(), point)) state = pressed ? (DFCS_HOT | DFCS_PUSHED) : DFCS_HOT;
  // Drawn on the window at once by the platform; here the next snapshot shows it.
  if (state != (close_box_state_ & ~DFCS_PUSHED)) close_box_state_ = state;
  // The pushed bit survives leaving the box, so OnButtonUp still knows that the press began there.
  close_box_state_ |= pressed;
}

void CBalloonHelp::OnButtonUp(POINT point) {
  if (options_ & BTO_CLOSE_BOX && close_box_state_ & DFCS_PUSHED) {
    winport::ReleaseCapture();
    close_box_state_ &= ~DFCS_PUSHED;
    // Closes only when press and release both fall in the box. Either way the release is used up
    // and does not open the link.
    if (Inside(CloseBoxRect(), point)) Dismiss();
    return;
  }
  if (!link_.empty() && Inside({0, 0, client_.Width(), client_.Height()}, point)) {
    LinkOpener opener;
    {
      std::lock_guard lock(opener_mutex);
      // Copied under the lock and called after it is released, so an opener that calls
      // SetLinkOpener does not deadlock.
      opener = link_opener;
    }
    if (opener) opener(link_);
    // Runs even when no opener is set, so a click on a balloon with a link still dismisses it.
    Dismiss();
  }
}

winport::Bitmap CBalloonHelp::Snapshot(winport::COLORREF backdrop) {
  const RECT window = winport::GetWindowRect(hwnd());
  winport::Bitmap picture(window.Width(), window.Height(), backdrop);
  DeviceContext dc(picture);
  dc.SetClip(region_);
  // SendMessage returns after the window has handled the message, so passing the address of a
  // local device context works.
  winport::SendMessage(hwnd(), winport::WM_PRINT, reinterpret_cast<winport::WPARAM>(&dc), winport::PRF_NONCLIENT);
  // PaintFrame lifted the clip, so it is set again for the client part.
  dc.SetClip(region_);
  // Client painting counts from 0,0; the origin moves it inside the frame and tail.
  dc.SetOrigin({client_.left, client_.top});
  winport::SendMessage(hwnd(), winport::WM_PRINTCLIENT, reinterpret_cast<winport::WPARAM>(&dc),
                       winport::PRF_ERASEBKGND | winport::PRF_CLIENT);
  return picture;
}

LRESULT CBalloonHelp::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  // Meaningful for the paint messages alone; the other cases must not follow this pointer.
  auto* dc = reinterpret_cast<DeviceContext*>(wParam);
  switch (message) {
    case winport::WM_SHOWWINDOW:
      if (wParam && !(options_ & BTO_NO_FADE_SHOW)) last_animation_ = AW_BLEND;
      // The fade is recorded in last_animation_, not played here.
      if (!wParam && !(options_ & BTO_NO_FADE_HIDE)) last_animation_ = AW_BLEND | AW_HIDE;
      return 0;
    case winport::WM_ERASEBKGND:
      if (dc) dc->FillRect({0, 0, client_.Width(), client_.Height()}, background_);
      return winport::TRUE;
    case winport::WM_NCPAINT:
      if (dc) PaintFrame(*dc);
      return 0;
    case winport::WM_PRINT:
      if (dc && (lParam & winport::PRF_NONCLIENT)) PaintFrame(*dc);
      break;
    case winport::WM_PRINTCLIENT:
      if (lParam & winport::PRF_ERASEBKGND) winport::SendMessage(hwnd(), winport::WM_ERASEBKGND, wParam);
      if (dc && (lParam & winport::PRF_CLIENT)) PaintBody(*dc);
      return 0;
    case winport::WM_NCHITTEST:
      // The whole window counts as client area, so clicks on the frame arrive as ordinary button
      // messages.
      return winport::HTCLIENT;
    case winport::WM_LBUTTONDOWN:
      if ((options_ & BTO_CLOSE_BOX) && Inside(CloseBoxRect(), winport::PointOfLParam(lParam))) {
        close_box_state_ |= DFCS_PUSHED;
        winport::SetCapture(hwnd());
        // Refreshes the state at once, so the box is both hot and pushed before the pointer moves.
        OnMouseMove(winport::PointOfLParam(lParam));
      }
      return 0;
    case winport::WM_MOUSEMOVE:
      OnMouseMove(winport::PointOfLParam(lParam));
      return 0;
    case winport::WM_LBUTTONUP:
      OnButtonUp(winport::PointOfLParam(lParam));
      return 0;
    case winport::WM_TIMER:
      if (wParam == kLifetimeTimer) {
        // Must come before Dismiss, which may start a new countdown under the same id or delete
        // the object.
        winport::KillTimer(hwnd(), timer_id_);
        Dismiss();
      }
      return 0;
    case winport::WM_CLOSE:
      Dismiss();
      return 0;
    case winport::WM_DESTROY:
      RemoveHooks();
      break;
    default:
      break;
  }
  return Window::WindowProc(message, wParam, lParam);
}

void CBalloonHelp::PostNcDestroy() {
  // The window is gone by now, so the object can go too; no member may be touched after this.
  if (options_ & BTO_FREE_ON_DESTROY) delete this;
}

void CBalloonHelp::InstallHook(int kind, winport::HHOOK& hook) {
  // Keeps repeated calls, such as a second PinTo, from stacking hooks.
  if (hook != 0) return;
  // The callback holds this object's address, so the hook has to be removed before the object is
  // deleted.
  hook = winport::SetWindowsHookEx(kind, [this, kind](int code, winport::WPARAM wParam, winport::LPARAM lParam) {
    if (kind == winport::WH_KEYBOARD) return OnKeyHook(code, wParam, lParam);
    if (kind == winport::WH_MOUSE) return OnMouseHook(code, wParam, lParam);
    return OnOwnerMoveHook(code, wParam, lParam);
  });
}

void CBalloonHelp::RemoveHook(winport::HHOOK& hook) {
  if (hook != 0) winport::UnhookWindowsHookEx(hook);
  // Zero marks the slot as free for InstallHook.
  hook = 0;
}

void CBalloonHelp::RemoveHooks() {
  RemoveHook(mouse_hook_);
  RemoveHook(keyboard_hook_);
  RemoveHook(owner_move_hook_);
}

LRESULT CBalloonHelp::OnKeyHook(int code, winport::WPARAM wParam, winport::LPARAM lParam) {
  const LRESULT next = winport::CallNextHookEx(keyboard_hook_, code, wParam, lParam);
  if (code >= winport::HC_ACTION && winport::IsWindow(hwnd()) && !(lParam & kKeyGoingUp)) {
    // Posted, not called: closing here would remove this hook and perhaps delete the object while
    // its callback still runs.
    winport::PostMessage(hwnd(), winport::WM_CLOSE);
  }
  return next;
}

LRESULT CBalloonHelp::OnMouseHook(int code, winport::WPARAM wParam, winport::LPARAM lParam) {
  const LRESULT next = winport::CallNextHookEx(mouse_hook_, code, wParam, lParam);
  if (code < winport::HC_ACTION || !winport::IsWindow(hwnd())) return next;
  DWORD trigger = 0;
  switch (wParam) {
    case winport::WM_MOUSEMOVE:
    case winport::WM_NCMOUSEMOVE:
      if (options_ & BTO_DISMISS_POINTER_MOVE) {
        const POINT cursor = winport::GetCursorPos();
        // Each axis is tested alone and must exceed the tolerance: with 4, a move of 4 is ignored
        // and one of 5 counts.
        if (std::abs(cursor.x - pointer_origin_.x) > move_tolerance_ ||
            std::abs(cursor.y - pointer_origin_.y) > move_tolerance_) {
          trigger = BTO_DISMISS_POINTER_MOVE;
        }
      }
      break;
    case winport::WM_LBUTTONDOWN: case winport::WM_NCLBUTTONDOWN: trigger = BTO_DISMISS_LEFT_PRESS; break;
    case winport::WM_LBUTTONUP: case winport::WM_NCLBUTTONUP: trigger = BTO_DISMISS_LEFT_RELEASE; break;
    case winport::WM_RBUTTONDOWN: case winport::WM_NCRBUTTONDOWN: trigger = BTO_DISMISS_RIGHT_PRESS; break;
    case winport::WM_RBUTTONUP: case winport::WM_NCRBUTTONUP: trigger = BTO_DISMISS_RIGHT_RELEASE; break;
    case winport::WM_MBUTTONDOWN: case winport::WM_NCMBUTTONDOWN: trigger = BTO_DISMISS_MIDDLE_PRESS; break;
    case winport::WM_MBUTTONUP: case winport::WM_NCMBUTTONUP: trigger = BTO_DISMISS_MIDDLE_RELEASE; break;
    default: break;
  }
  // Messages without a trigger leave it 0, which matches no option.
  if (options_ & trigger) winport::PostMessage(hwnd(), winport::WM_CLOSE);
  return next;
}

LRESULT CBalloonHelp::OnOwnerMoveHook(int code, winport::WPARAM wParam, winport::LPARAM lParam) {
  const LRESULT next = winport::CallNextHookEx(owner_move_hook_, code, wParam, lParam);
  const auto* call = reinterpret_cast<const winport::CWPRETSTRUCT*>(lParam);
  if (code >= winport::HC_ACTION && winport::IsWindow(hwnd()) && call != nullptr &&
      call->message == winport::WM_MOVE && call->hwnd == pin_owner_) {
    // This kind of hook runs after the window has handled the message, so the owner's rectangle is
    // already the new one.
    Reposition();
  }
  return next;
}

}  // namespace bootline
