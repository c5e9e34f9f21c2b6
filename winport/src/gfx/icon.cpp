/*
 * Builds the system icons from simple regions and draws icons onto a device context. An icon is a
 * colour picture with a mask of the same size, where white means transparent; Paint keeps the two
 * in step, and DrawIcon reads them together.
 */
#include "winport/gfx/icon.h"

namespace winport {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Paints `shape` (in a cx × cy square) into the colour picture and clears it in
// the mask.
void Paint(Icon& icon, const Region& shape, COLORREF colour) {
  DeviceContext(icon.colour).FillRgn(shape, colour);
  DeviceContext(icon.mask).FillRgn(shape, kBlack);
}

}  // namespace

Icon LoadSystemIcon(int id, int cx, int cy) {
  // An unusable size gives an empty icon, as an unknown id does below.
  if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return {};
  // The mask starts all white, so whatever no shape covers stays transparent.
  Icon icon{Bitmap(cx, cy, kBlack), Bitmap(cx, cy, kWhite)};
  const RECT square{0, 0, cx, cy};
  const LONG mid = cx / 2;
  // Rounds down: 30 per cent of 32 is 9.
  const auto at = [&](int per_cent_x, int per_cent_y) { return POINT{cx * per_cent_x / 100, cy * per_cent_y / 100}; };
  switch (id) {
    case IDI_EXCLAMATION: {
      // A yellow warning triangle with a black bar and dot.
      const POINT triangle[] = {{mid, 0}, {cx, cy}, {0, cy}};
      Paint(icon, Region::Polygon(triangle), RGB(255, 204, 0));
      // At 32 × 32 the bar spans columns 13 to 18 and rows 9 to 20. It must follow the triangle,
      // which would otherwise cover it.
      Paint(icon, Region::FromRect({mid - cx / 16 - 1, at(0, 30).y, mid + cx / 16 + 1, at(0, 68).y}), kBlack);
      Paint(icon, Region::FromRect({mid - cx / 16 - 1, at(0, 78).y, mid + cx / 16 + 1, at(0, 90).y}), kBlack);
      break;
    }
    case IDI_HAND:
      // Corner ellipses as large as the square leave no straight edges, which makes a disc.
      Paint(icon, Region::RoundRect(square, cx, cy), RGB(204, 0, 0));
      break;
    case IDI_QUESTION:
    case IDI_ASTERISK:
      Paint(icon, Region::RoundRect(square, cx, cy), RGB(0, 84, 204));
      Paint(icon, Region::FromRect({mid - cx / 16 - 1, at(0, 40).y, mid + cx / 16 + 1, at(0, 80).y}), kWhite);
      break;
    case IDI_APPLICATION:
      Paint(icon, Region::FromRect(square), kWhite);
      break;
    default:
      return {};
  }
  return icon;
}

void DrawIcon(DeviceContext& dc, int x, int y, const Icon& icon) {
  for (int row = 0; row < icon.colour.height(); ++row) {
    for (int col = 0; col < icon.colour.width(); ++col) {
      // SetPixel adds the context's origin and applies its clip.
      if (icon.mask.GetPixel(col, row) != kWhite) dc.SetPixel(x + col, y + row, icon.colour.GetPixel(col, row));
    }
  }
}

}  // namespace winport
