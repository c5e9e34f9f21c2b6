#include "app/skin/skin_dialog.h"

#include "app/skin/skin_button.h"
#include "winport/gfx/bmp_file.h"
#include "winport/gfx/sysparams.h"
#include "winport/base/paint_messages.h"

namespace bootline {

using winport::Bitmap;
using winport::DeviceContext;
using winport::RECT;

CSkinDialog::~CSkinDialog() { winport::DestroyWindow(hwnd()); }

void CSkinDialog::SetBackgroundFile(std::string_view windows_path) {
  SetBackgroundBitmap(winport::LoadBitmapFile(windows_path));
}

int CSkinDialog::SetBackgroundBitmap(Bitmap background) {
  background_ = std::move(background);
  if (hwnd() != 0) winport::InvalidateRect(hwnd(), nullptr, winport::TRUE);
  return 1;
}

void CSkinDialog::SetBackgroundMode(int mode) {
  background_mode_ = mode;
  if (mode == BG_FIT && has_background() && hwnd() != 0) {
    // The window keeps its place and takes the bitmap's size.
    const RECT at = winport::GetWindowRectInParent(hwnd());
    winport::MoveWindow(hwnd(), at.left, at.top, background_.width(), background_.height());
  }
}

int CSkinDialog::SetColorKey(winport::COLORREF key, bool on) {
  layered_ = on;
  if (on) colour_key_ = key;
  return 1;
}

bool CSkinDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  return true;
}

void CSkinDialog::EraseBackground(DeviceContext& dc) {
  const RECT client = winport::GetClientRect(hwnd());
  // The dialog brush first, as the default handling paints it.
  dc.FillRect(client, winport::GetSysColor(winport::COLOR_BTNFACE));
  if (!has_background()) return;
  const int w = client.Width(), h = client.Height();
  const int bw = background_.width(), bh = background_.height();
  switch (background_mode_) {
    case BG_TILE:
      for (int y = 0; y < h; y += bh) {
        for (int x = 0; x < w; x += bw) dc.BitBlt(x, y, w, h, background_, 0, 0);
      }
      break;
    case BG_CENTER:
      dc.BitBlt((w - bw) / 2, (h - bh) / 2, w, h, background_, 0, 0);
      break;
    case BG_STRETCH:
      dc.StretchBlt(client, background_, {0, 0, bw, bh});
      break;
    default:  // BG_ORIGIN and BG_FIT
      dc.BitBlt(0, 0, w, h, background_, 0, 0);
  }
}

Bitmap CSkinDialog::Snapshot() {
  const RECT client = winport::GetClientRect(hwnd());
  Bitmap face(client.Width(), client.Height());
  DeviceContext dc(face);
  winport::SendMessage(hwnd(), winport::WM_ERASEBKGND, reinterpret_cast<winport::WPARAM>(&dc));
  for (winport::HWND child : winport::GetChildWindows(hwnd())) {
    if (winport::IsWindowVisible(child) && !DrawSkinButtonAt(dc, child)) PaintControl(dc, child);
  }
  return face;
}

void PaintTextControl(DeviceContext& dc, winport::HWND child) {
  const std::string kind = winport::GetClassName(child);
  const bool edit = kind == "Edit";
  if (!edit && kind != "Static") return;
  const RECT at = winport::GetWindowRectInParent(child);
  dc.SetBkMode(winport::OPAQUE);
  dc.SelectFont(winport::DefaultGuiFont());
  // A disabled edit asks for the colours of a static, as on the platform.
  const bool live_edit = edit && winport::IsWindowEnabled(child);
  const winport::Brush* brush = winport::AnsweredBrush(
      winport::SendMessage(winport::GetParent(child), live_edit ? winport::WM_CTLCOLOREDIT : winport::WM_CTLCOLORSTATIC,
                           reinterpret_cast<winport::WPARAM>(&dc), static_cast<winport::LPARAM>(child)));
  if (brush != nullptr && !brush->hollow) dc.FillRect(at, brush->colour);
  const std::string text = winport::GetWindowText(child);
  if (text.empty()) return;
  // An edit shows one line, a small margin in from its left edge, centred
  // on its height; a static wraps its text from its top-left corner.
  RECT box = at;
  if (edit) box.left += 2;
  dc.DrawText(text, box,
              edit ? winport::DT_SINGLELINE | winport::DT_VCENTER | winport::DT_NOPREFIX
                   : winport::DT_WORDBREAK | winport::DT_NOPREFIX);
}

void CSkinDialog::PaintControl(DeviceContext& dc, winport::HWND child) { PaintTextControl(dc, child); }

winport::LRESULT CSkinDialog::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_LBUTTONDOWN:
      // A press on the background is handed on as a press on the caption,
      // which moves the window.
      if (drag_enabled_) winport::PostMessage(hwnd(), winport::WM_NCLBUTTONDOWN, winport::HTCAPTION, lParam);
      break;
    case winport::WM_ERASEBKGND:
      if (wParam != 0) EraseBackground(*reinterpret_cast<DeviceContext*>(wParam));
      return 1;
    case winport::WM_SIZE: {
      // The background is drawn against the client size: all of it again.
      const winport::LRESULT result = Dialog::WindowProc(message, wParam, lParam);
      if (has_background()) winport::InvalidateRect(hwnd(), nullptr, winport::TRUE);
      return result;
    }
    default:
      break;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace bootline
