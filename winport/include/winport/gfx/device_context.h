// A raster device context: drawing onto a Bitmap.
//
// It stands for a memory DC, a window's paint DC or a printer of pixels: every
// call draws into the target Bitmap, which can then be compared pixel by
// pixel or saved as PNG.  Drawing is exact, without anti-aliasing, so a test
// can name the colour of any pixel: fills, blits and stretches (nearest
// pixel), blits that leave a key colour transparent, regions filled or framed,
// lines and shapes with the selected pen and brush, and text in a Korean font
// (NanumGothic from Debian's fonts-nanum, found through fontconfig) at whole
// pixels.  Coordinates are logical: SetOrigin moves where (0, 0) lands on the
// target.  A clip region, in target pixels, limits every call.  Texts are
// CP949 bytes.  One thread uses a DeviceContext at a time; the target must
// outlive it.
#ifndef WINPORT_DEVICE_CONTEXT_H_
#define WINPORT_DEVICE_CONTEXT_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "winport/gfx/bitmap.h"
#include "winport/gfx/region.h"
#include "winport/base/types.h"

namespace winport {

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Background modes of text.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stretch modes: COLORONCOLOR takes the nearest source pixel, HALFTONE
// averages the source pixels under each target pixel.
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// A font: face name, height in pixels, weight (700 is bold).  A positive
// height is the cell's (ascent and descent, the line pitch of DrawText), a
// negative one the characters' (the cell less its internal leading).
struct Font {
  std::string face = "NanumGothic";
  int height = -12;
  int weight = 400;
  friend bool operator==(const Font&, const Font&) = default;
};
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
// The stock font of dialogs and tooltips.
Font DefaultGuiFont();
// The file fontconfig finds for a face, or empty when it finds none of the
// face's own (a fallback face does not count).
std::string FontFileOf(const Font& font);

// Pen styles.  A pen 1 pixel wide draws its style's dashes along lines and
// outlines (18 on, 6 off; dots 3 and 3; dash-dots 9, 6, 3, 6; dash-dot-dots
// 9, 3, 3, 3, 3, 3), the gaps in the background colour when the background
// mode is OPAQUE; a wider pen draws every style solid.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
// Hatches: lines in the brush's colour on an 8 x 8 grid of target pixels,
// between them the background colour when the background mode is OPAQUE.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;  // top-left to bottom-right
constexpr int HS_BDIAGONAL = 3;  // bottom-left to top-right
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Lines and outlines: colour and width in pixels; width 0 (or PS_NULL) draws
// no outline.
struct Pen {
  COLORREF colour = RGB(0, 0, 0);
  int width = 1;
  int style = PS_SOLID;
};
// Fills of shapes; a hollow brush fills nothing, a hatched one its hatch.
struct Brush {
  COLORREF colour = RGB(255, 255, 255);
  bool hollow = false;
  std::optional<int> hatch = std::nullopt;  // an explicit default keeps shorter initialiser lists quiet
};

class DeviceContext {
 public:
  explicit DeviceContext(Bitmap& target) : target_(target) {}

  Bitmap& target() { return target_; }

  // Where logical (0, 0) lands on the target.
  void SetOrigin(POINT origin) { origin_ = origin; }
  POINT origin() const { return origin_; }
  // Limits drawing to `clip` (target pixels); nothing resets to the whole target.
  void SetClip(std::optional<Region> clip) { clip_ = std::move(clip); }
  // Takes a logical rectangle out of the clip area.
  void ExcludeClipRect(const RECT& rect);

  COLORREF SetTextColor(COLORREF colour);
  COLORREF SetBkColor(COLORREF colour);
  int SetBkMode(int mode);
  int SetStretchBltMode(int mode);
  COLORREF text_colour() const { return text_colour_; }
  COLORREF bk_colour() const { return bk_colour_; }
  void SelectFont(Font font) { font_ = std::move(font); }
  const Font& font() const { return font_; }
  void SelectPen(Pen pen) { pen_ = pen; }
  void SelectBrush(Brush brush) { brush_ = brush; }

  COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF colour);
  void FillRect(const RECT& rect, COLORREF colour);
  // A one-pixel outline of the rectangle.
  void FrameRect(const RECT& rect, COLORREF colour);

  // Copies w × h pixels of `source` from (sx, sy) to (x, y).
  void BitBlt(int x, int y, int width, int height, const Bitmap& source, int sx, int sy);
  // Copies the source rectangle onto the target rectangle, scaled by the stretch mode.
  void StretchBlt(const RECT& target, const Bitmap& source, const RECT& source_rect);
  // As StretchBlt, leaving the target as it was where the source has the key colour.
  void KeyedStretchBlt(const RECT& target, const Bitmap& source, const RECT& source_rect, COLORREF key);

  // Regions are logical, like every coordinate given here.
  void FillRgn(const Region& region, COLORREF colour);
  // The region's inner edge, `width` pixels wide at its left and right
  // sides and `height` pixels at its top and bottom.
  void FrameRgn(const Region& region, COLORREF colour, int width, int height);

  // Shapes: filled with the brush, outlined with the pen.
  void Rectangle(const RECT& rect);
  void RoundRect(const RECT& rect, int ellipse_width, int ellipse_height);
  void Polygon(std::span<const POINT> points, int fill_mode = ALTERNATE);
  // A line with the pen from `from` to `to`, the last point left out.
  void Line(POINT from, POINT to);
  // Lines through `points`, the last point left out; a styled pen's dashes
  // run on from one line to the next.
  void Polyline(std::span<const POINT> points);

  // Draws (or with DT_CALCRECT measures) CP949 text in the selected font,
  // text colour and background mode; returns the text's height.  With
  // DT_CALCRECT the rectangle's right and bottom are set to the text's extent
  // and nothing is drawn.  DT_WORDBREAK breaks lines between words at the
  // rectangle's width; "\n" always starts a new line unless DT_SINGLELINE.
  int DrawText(std::string_view text, RECT& rect, UINT format);
  // Width and height of one line of text.
  SIZE GetTextExtent(std::string_view text);

 private:
  bool Visible(int tx, int ty) const;
  void Put(int tx, int ty, std::uint32_t word);
  void FillRegionWord(const Region& region, std::uint32_t word);
  // A shape's fill with the brush and its outline with the pen.
  void FillAndFrame(const Region& shape);
  // A line with the pen; `step` counts the pixels of a styled pen's pattern.
  void DrawLine(POINT from, POINT to, int& step);
  // Paints the pen's square at `p` (logical), or for a styled pen its
  // pattern's pixel `step`.
  void PenAt(POINT p, int step);

  Bitmap& target_;
  POINT origin_;
  std::optional<Region> clip_;
  COLORREF text_colour_ = RGB(0, 0, 0);
  COLORREF bk_colour_ = RGB(255, 255, 255);
  int bk_mode_ = OPAQUE;
  int stretch_mode_ = COLORONCOLOR;
  Font font_ = DefaultGuiFont();
  Pen pen_;
  Brush brush_;
};

}  // namespace winport

#endif  // WINPORT_DEVICE_CONTEXT_H_
