/*
 * Draws a push button from four pictures, one each for up, down, focus and disabled. The loaders
 * set the margins first, then scale each source picture to the client size and keep the result, so
 * the window must exist at its size before they run. DrawItem composes the face off screen from
 * the kept pictures and the caption, then copies it to the target; DrawSkinButtonAt drives the
 * same path for a button found by its handle.
 */
#include "app/skin/skin_button.h"

#include <string>

#include "winport/gfx/bmp_file.h"
#include "winport/gfx/sysparams.h"
#include "winport/base/paint_messages.h"

namespace bootline {

using winport::Bitmap;
using winport::DeviceContext;
using winport::RECT;

// Runs while the pictures and other members still exist; they are destroyed only after this body.
CSkinButton::~CSkinButton() { winport::DestroyWindow(hwnd()); }

// Also goes back to a single frame, so the loaders that call this take the source's whole width.
void CSkinButton::SetMargins(int top, int bottom, int left, int right) {
  top_margin_ = top, bottom_margin_ = bottom, left_margin_ = left, right_margin_ = right;
  frame_index_ = 0;
  frame_count_ = 1;
}

bool CSkinButton::LoadInto(std::string_view file, Bitmap& target) {
  const Bitmap source = winport::LoadBitmapFile(file);
  return !source.empty() && BuildStateImage(source, target, frame_index_, frame_count_);
}

// Stops at the first file that fails: without "_d.bmp" the focus and up pictures are already new,
// while down and disabled keep what they had.
bool CSkinButton::LoadStateBitmaps(std::string_view prefix, int top, int bottom, int left, int right) {
  SetMargins(top, bottom, left, right);
  const std::string base(prefix);
  return LoadInto(base + "_f.bmp", focus_) && LoadInto(base + "_u.bmp", up_) && LoadInto(base + "_d.bmp", down_) &&
         LoadInto(base + "_x.bmp", disabled_);
}

bool CSkinButton::LoadSingleBitmap(std::string_view file, int top, int bottom, int left, int right) {
  SetMargins(top, bottom, left, right);
  return LoadInto(file, focus_) && LoadInto(file, up_) && LoadInto(file, down_) && LoadInto(file, disabled_);
}

bool CSkinButton::LoadPlainBitmap(std::string_view file) {
  SetMargins(0, 0, 0, 0);
  // Dropped before the file is read, so a failed load leaves the bare button face instead of the
  // old pictures.
  if (!up_.empty()) focus_ = up_ = down_ = disabled_ = Bitmap();
  const Bitmap source = winport::LoadBitmapFile(file);
  if (source.empty()) return false;
  return BuildStateImage(source, focus_, 0, 1) && BuildStateImage(source, up_, 0, 1) &&
         BuildStateImage(source, down_, 0, 1) && BuildStateImage(source, disabled_, 0, 1);
}

bool CSkinButton::BuildStateImage(const Bitmap& source, Bitmap& target, int frame_index, int frame_count) {
  if (frame_count <= 0) return false;
  const int frame_width = source.width() / frame_count;
  // Frames lie side by side: in a source 90 wide with 3 frames, frame 1 starts at 30, and with
  // side margins of 4 its centre spans 34 to 56.
  const int sx = frame_index * frame_width;
  const int height = source.height();
  const RECT client = winport::GetClientRect(hwnd());
  target = Bitmap(client.Width(), client.Height());
  if (target.empty()) return false;
  const int w = client.Width(), h = client.Height();
  const int top = top_margin_, bottom = bottom_margin_, left = left_margin_, right = right_margin_;
  DeviceContext dc(target);
  // The corners unscaled, then the edges and the centre stretched between
  // the margins: a nine-slice of the frame.
  dc.BitBlt(0, 0, left, top, source, sx, 0);
  dc.BitBlt(0, h - bottom, left, bottom, source, sx, height - bottom);
  dc.BitBlt(w - right, 0, right, top, source, sx + frame_width - right, 0);
  dc.BitBlt(w - right, h - bottom, right, bottom, source, sx + frame_width - right, height - bottom);
  // StretchBlt takes rectangles as edges, not sizes. With zero margins the corners and borders
  // vanish and the centre stretch covers the whole client.
  const int source_right = sx + frame_width - right;
  dc.StretchBlt({left, top, w - right, h - bottom}, source, {sx + left, top, source_right, height - bottom});
  dc.StretchBlt({left, 0, w - right, top}, source, {sx + left, 0, source_right, top});
  dc.StretchBlt({left, h - bottom, w - right, h}, source, {sx + left, height - bottom, source_right, height});
  dc.StretchBlt({0, top, left, h - bottom}, source, {sx, top, sx + left, height - bottom});
  dc.StretchBlt({w - right, top, w, h - bottom}, source, {source_right, top, sx + frame_width, height - bottom});
  // One built picture is enough to set this, which is why DrawStateImage also tests the picture it
  // is about to draw.
  loaded_ = 1;
  return true;
}

const Bitmap& CSkinButton::image(int state) const {
  switch (state) {
    case kDown: return down_;
    case kFocus: return focus_;
    case kDisabled: return disabled_;
    default: return up_;
  }
}

void CSkinButton::DrawStateImage(DeviceContext& dc, int state) {
  if (!loaded_ || state < kUp || state > kDisabled) return;
  const Bitmap& picture = image(state);
  if (picture.empty()) return;
  // Key-coloured pixels leave the target as it was: the face shows through.
  const RECT client = winport::GetClientRect(hwnd());
  dc.KeyedStretchBlt(client, picture, {0, 0, picture.width(), picture.height()}, colour_key_);
}

void CSkinButton::DrawItem(const DRAWITEMSTRUCT& item) {
  const RECT client = winport::GetClientRect(hwnd());
  Bitmap face(client.Width(), client.Height(), winport::GetSysColor(winport::COLOR_BTNFACE));
  if (face.empty() || item.hDC == nullptr) return;
  DeviceContext dc(face);
  RECT text_rect = client;
  bool disabled_image = false;
  // Focus is tested first: a focused button never takes the disabled picture or grey text, and the
  // pressed look appears only together with focus.
  if (item.itemState & winport::ODS_FOCUS) {
    DrawStateImage(dc, kFocus);
    if (item.itemState & winport::ODS_SELECTED) {
      // Drawn over the focus picture, which stays visible where the down picture has the key
      // colour.
      DrawStateImage(dc, kDown);
      // The caption is centred, so moving the left edge by 5 shifts it right by about half that.
      text_rect.left += 5;
    }
  } else if (item.itemState & winport::ODS_DISABLED) {
    DrawStateImage(dc, kDisabled);
    disabled_image = true;
  } else {
    DrawStateImage(dc, kUp);
  }
  dc.SetBkMode(winport::TRANSPARENT);
  dc.SelectFont(font_);
  dc.SetTextColor(disabled_image ? winport::GetSysColor(winport::COLOR_GRAYTEXT) : text_colour_);
  dc.DrawText(text(), text_rect, winport::DT_CENTER | winport::DT_VCENTER | winport::DT_SINGLELINE);
  // The face reaches the item's DC in one copy.
  item.hDC->BitBlt(item.rcItem.left, item.rcItem.top, client.Width(), client.Height(), face, 0, 0);
}

winport::LRESULT CSkinButton::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  // DrawItem repaints the whole face, so the background is never erased.
  if (message == winport::WM_ERASEBKGND) return 0;
  return Control::WindowProc(message, wParam, lParam);
}

// Draws the child at its place in the parent, so `dc` must use the parent's client coordinates.
// Only the enabled state is passed on, so focus and press are not shown; a child that is not a
// CSkinButton gives false and draws nothing.
bool DrawSkinButtonAt(winport::DeviceContext& dc, winport::HWND child) {
  auto* button = dynamic_cast<CSkinButton*>(winport::FromHandle(child));
  if (button == nullptr) return false;
  const winport::UINT state = winport::IsWindowEnabled(child) ? 0 : winport::ODS_DISABLED;
  button->DrawItem({state, &dc, winport::GetWindowRectInParent(child)});
  return true;
}

}  // namespace bootline
