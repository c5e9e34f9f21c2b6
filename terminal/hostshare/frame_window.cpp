/*
 * Climbs the parent chain to the outermost ancestor; an invalid handle or a window without a
 * parent gives 0.
 */
#include "terminal/hostshare/hostshare.h"

#include "winport/ui/window.h"

namespace terminal {

winport::HWND GetFrameWnd(winport::HWND window) {
  if (!winport::IsWindow(window)) return 0;
  winport::HWND frame = winport::GetParent(window);
  if (frame == 0) return 0;
  while (winport::HWND parent = winport::GetParent(frame)) frame = parent;
  return frame;
}

}  // namespace terminal
