/*
 * Supplies the module's strings and icons from code: strings come from a small fixed table, and
 * icons are drawn afresh at each LoadIcon call. An icon pairs a colour bitmap with a mask that
 * decides which pixels show. An unknown id gives an empty result, which StatusButton takes as a
 * sign to keep what it has.
 */
#include "resources.h"

#include <array>
#include <utility>

#include "winport/gfx/device_context.h"
#include "winport/gfx/region.h"

namespace talkwave {

std::string_view LoadString(winport::UINT id) {
  // String ids and icon ids are separate number ranges: 354 is IDS_ON_AIR here but
  // IDI_BOARD_POINTER in LoadIcon. The views point at literals, so they stay valid after the call.
  static constexpr std::array<std::pair<winport::UINT, std::string_view>, 4> kStrings = {{
      {IDS_OFF_AIR, "offair"},
      {IDS_ON_AIR, "vantor radio onair"},
      {IDS_PAUSED, "paused"},
      {IDS_CONNECTED, "vantor radio onair"},
  }};
  for (const auto& [string_id, text] : kStrings) {
    if (string_id == id) return text;
  }
  return {};
}

namespace {

constexpr winport::COLORREF kMaskShown = winport::RGB(0, 0, 0);
constexpr winport::COLORREF kMaskHidden = winport::RGB(255, 255, 255);

// A round lamp of the state's colour with a dark rim.
winport::Icon Lamp(winport::COLORREF colour) {
  winport::Icon icon{winport::Bitmap(16, 16), winport::Bitmap(16, 16, kMaskHidden)};
  // The corner ellipses are as wide and high as the 14-pixel square, which makes it a circle with
  // a one-pixel margin.
  const winport::Region disc = winport::Region::RoundRect({1, 1, 15, 15}, 14, 14);
  winport::DeviceContext picture(icon.colour);
  picture.FillRgn(disc, colour);
  // Drawn after the fill, which would otherwise cover the rim.
  picture.FrameRgn(disc, winport::RGB(64, 64, 64), 1, 1);
  winport::DeviceContext mask(icon.mask);
  mask.FillRgn(disc, kMaskShown);
  return icon;
}

// An arrow pointing up and left, red with a black edge.
winport::Icon Pointer() {
  winport::Icon icon{winport::Bitmap(32, 32), winport::Bitmap(32, 32, kMaskHidden)};
  static constexpr winport::POINT kArrow[] = {{0, 0}, {0, 22}, {6, 16}, {11, 27}, {15, 25}, {10, 15}, {18, 15}};
  winport::DeviceContext picture(icon.colour);
  picture.SelectPen({.colour = winport::RGB(0, 0, 0), .width = 1});
  picture.SelectBrush({.colour = winport::RGB(220, 0, 0), .hollow = false});
  picture.Polygon(kArrow);
  winport::DeviceContext mask(icon.mask);
  // The mask needs the pen as well as the brush, so that the arrow's black edge is shown too.
  mask.SelectPen({.colour = kMaskShown, .width = 1});
  mask.SelectBrush({.colour = kMaskShown, .hollow = false});
  mask.Polygon(kArrow);
  return icon;
}

}  // namespace

winport::Icon LoadIcon(winport::UINT id) {
  switch (id) {
    case IDI_OFF_AIR:
      return Lamp(winport::RGB(128, 128, 128));
    case IDI_PAUSED:
      return Lamp(winport::RGB(240, 180, 0));
    case IDI_ON_AIR:
      return Lamp(winport::RGB(230, 0, 0));
    case IDI_CONNECTED:
      return Lamp(winport::RGB(0, 170, 0));
    case IDI_BOARD_POINTER:
      return Pointer();
    default:
      return {};
  }
}

}  // namespace talkwave
