// CSkinButton: an owner-drawn push button painted from up to four state
// bitmaps (up, down, focus, disabled), each stretched to the button's client
// size and drawn with a transparent colour key over the button face, and its
// caption centred on top.
//
// The state images are built when loaded, at the button's size then, so a
// button is created (as a child of its dialog) before its images are loaded.
// Images and caption are drawn off-screen and copied to the item's device
// context in one piece.  Lives on its dialog's thread.
#ifndef BOOTLINE_APP_SKIN_SKIN_BUTTON_H_
#define BOOTLINE_APP_SKIN_SKIN_BUTTON_H_

#include <string>
#include <string_view>

#include "winport/gfx/bitmap.h"
#include "winport/shell/activex_control.h"
#include "winport/gfx/device_context.h"

namespace bootline {

// What the owner of an owner-drawn button hands to DrawItem.
struct DRAWITEMSTRUCT {
  winport::UINT itemState = 0;  // ODS_ bits
  winport::DeviceContext* hDC = nullptr;
  winport::RECT rcItem;
};

class CSkinButton : public winport::Control {
 public:
  // State numbers of DrawStateImage.
  enum State { kUp = 0, kDown = 1, kFocus = 2, kDisabled = 3 };

  CSkinButton() = default;
  ~CSkinButton() override;

  // Loads prefix + "_f.bmp", "_u.bmp", "_d.bmp" and "_x.bmp" (in that
  // order) into the focus, up, down and disabled images; stops at the first
  // that fails, keeping those built before it.  True when all four were built.
  bool LoadStateBitmaps(std::string_view prefix, int top, int bottom, int left, int right);
  // The same file for every state.
  bool LoadSingleBitmap(std::string_view file, int top, int bottom, int left, int right);
  // Switches the picture at run time: margins 0, old images dropped.
  bool LoadPlainBitmap(std::string_view file);

  void DrawItem(const DRAWITEMSTRUCT& item);
  // Draws state image `state` over the DC's client rectangle (nothing for
  // an unknown state or before an image was built).
  void DrawStateImage(winport::DeviceContext& dc, int state);

  void set_text_colour(winport::COLORREF colour) { text_colour_ = colour; }
  void set_font(winport::Font font) { font_ = std::move(font); }
  bool loaded() const { return loaded_ != 0; }
  const winport::Bitmap& image(int state) const;

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

 private:
  bool LoadInto(std::string_view file, winport::Bitmap& target);
  bool BuildStateImage(const winport::Bitmap& source, winport::Bitmap& target, int frame_index, int frame_count);
  void SetMargins(int top, int bottom, int left, int right);

  int loaded_ = 0;
  int frame_index_ = 0;
  int frame_count_ = 0;
  winport::Bitmap up_;
  winport::Bitmap down_;
  winport::Bitmap focus_;
  winport::Bitmap disabled_;
  int top_margin_ = 8;
  int bottom_margin_ = 8;
  int left_margin_ = 8;
  int right_margin_ = 17;
  winport::COLORREF colour_key_ = winport::RGB(255, 0, 255);
  winport::COLORREF text_colour_ = winport::RGB(0, 0, 0);
  winport::Font font_ = winport::DefaultGuiFont();
};

// Draws `child` at its place in its parent's client area when it is a
// skinned button, up or disabled as it is enabled; false for any other window.
bool DrawSkinButtonAt(winport::DeviceContext& dc, winport::HWND child);

}  // namespace bootline

#endif  // BOOTLINE_APP_SKIN_SKIN_BUTTON_H_
