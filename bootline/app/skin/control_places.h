// The fixed places of a skinned window's controls: the skins are drawn for
// them, so every window moves its controls back to them when it is sized.
#ifndef BOOTLINE_APP_SKIN_CONTROL_PLACES_H_
#define BOOTLINE_APP_SKIN_CONTROL_PLACES_H_

#include <span>

#include "winport/ui/window.h"

namespace bootline {

struct Placement {
  int id;
  winport::RECT rect;  // x, y, width, height as given to MoveWindow
};

// Moves each child of `window` that `places` names to its place, without
// repainting; a child the window does not have is passed over.
void MoveToPlaces(winport::HWND window, std::span<const Placement> places);

}  // namespace bootline

#endif  // BOOTLINE_APP_SKIN_CONTROL_PLACES_H_
