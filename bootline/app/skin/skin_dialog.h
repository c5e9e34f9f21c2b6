// CSkinDialog: the dialog base of the launcher's skinned windows.  Its client
// area shows a background bitmap, drawn by one of five modes when the
// background is erased, and a left click anywhere on it starts moving the
// window (the click is handed on as a caption click).
//
// The background is owned by the dialog.  Painting is headless: Snapshot
// erases the client area onto a bitmap and draws each control on it, which
// is what the window shows.  Lives on the dialog's thread.
#ifndef BOOTLINE_APP_SKIN_SKIN_DIALOG_H_
#define BOOTLINE_APP_SKIN_SKIN_DIALOG_H_

#include <string_view>

#include "winport/gfx/bitmap.h"
#include "winport/gfx/device_context.h"
#include "winport/shell/dialog.h"

namespace bootline {

// Background modes.
inline constexpr int BG_ORIGIN = 0;   // unscaled at the client origin
inline constexpr int BG_TILE = 1;     // repeated to cover the client area
inline constexpr int BG_CENTER = 2;   // unscaled, centred
inline constexpr int BG_STRETCH = 3;  // stretched over the client area
inline constexpr int BG_FIT = 4;      // as BG_ORIGIN; the window takes the bitmap's size

class CSkinDialog : public winport::Dialog {
 public:
  explicit CSkinDialog(winport::UINT template_id, winport::HWND parent = 0) : Dialog(template_id, parent) {}
  ~CSkinDialog() override;

  // A file that cannot be read leaves the dialog without a background.
  void SetBackgroundFile(std::string_view windows_path);
  // An empty bitmap removes the background.  Returns 1.
  int SetBackgroundBitmap(winport::Bitmap background);
  void SetBackgroundMode(int mode);
  void EnableDrag(bool on) { drag_enabled_ = on; }
  // The colour key of a layered window: pixels of `key` become see-through
  // while on.  Returns 1.
  int SetColorKey(winport::COLORREF key, bool on);

  bool has_background() const { return !background_.empty(); }
  int background_mode() const { return background_mode_; }
  bool layered() const { return layered_; }
  winport::COLORREF colour_key() const { return colour_key_; }

  // The client area as the window shows it: background, then every visible
  // child at its place: skinned buttons up or disabled as they are enabled,
  // the others as PaintControl draws them.
  winport::Bitmap Snapshot();

  bool OnInitDialog() override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

 protected:
  // Draws a visible child that is not a skinned button; by default
  // PaintTextControl.
  virtual void PaintControl(winport::DeviceContext& dc, winport::HWND child);

 private:
  void EraseBackground(winport::DeviceContext& dc);

  bool drag_enabled_ = true;
  winport::Bitmap background_;
  int background_mode_ = BG_ORIGIN;
  bool layered_ = false;
  winport::COLORREF colour_key_ = 0;
};

// Draws a static or an edit at its place in its parent's client area: filled
// with the brush and written in the colours of the parent's WM_CTLCOLOR
// answer (a disabled edit asks as a static); other windows draw nothing.
void PaintTextControl(winport::DeviceContext& dc, winport::HWND child);

}  // namespace bootline

#endif  // BOOTLINE_APP_SKIN_SKIN_DIALOG_H_
