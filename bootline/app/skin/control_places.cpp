/*
 * Puts a window's child controls at fixed places by looking each up by id and moving those it
 * finds.
 */
#include "app/skin/control_places.h"

namespace bootline {

void MoveToPlaces(winport::HWND window, std::span<const Placement> places) {
  for (const Placement& p : places) {
    if (const winport::HWND control = winport::GetDlgItem(window, p.id); control != 0) {
      winport::MoveWindow(control, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, winport::FALSE);
    }
  }
}

}  // namespace bootline
