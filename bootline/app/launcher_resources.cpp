#include "app/launcher_resources.h"

#include "winport/gfx/region.h"

namespace bootline {

winport::Icon LoadLauncherIcon(int size) {
  if (size < 8) return {};
  constexpr winport::COLORREF kShown = winport::RGB(0, 0, 0);
  constexpr winport::COLORREF kHidden = winport::RGB(255, 255, 255);
  // A navy disc with a white ring: the "Q" of the terminal's name.
  winport::Icon icon{winport::Bitmap(size, size), winport::Bitmap(size, size, kHidden)};
  const winport::Region disc = winport::Region::RoundRect({0, 0, size, size}, size, size);
  const int inset = size / 4;
  const winport::Region ring = winport::Region::RoundRect({inset, inset, size - inset, size - inset},
                                                           size - 2 * inset, size - 2 * inset);
  winport::DeviceContext picture(icon.colour);
  picture.FillRgn(disc, winport::RGB(18, 42, 92));
  picture.FrameRgn(ring, winport::RGB(255, 255, 255), size / 10 + 1, size / 10 + 1);
  picture.FillRect({size / 2, size * 5 / 8, size * 7 / 8, size * 5 / 8 + size / 10 + 1}, winport::RGB(255, 255, 255));
  winport::DeviceContext mask(icon.mask);
  mask.FillRgn(disc, kShown);
  return icon;
}

}  // namespace bootline
