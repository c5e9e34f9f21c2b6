/*
 * Sets label colours through the background property and keeps a page's background label as large
 * as the client area, doing nothing while either window handle is zero.
 */
#include "page_colours.h"

namespace tradepilot {

void PaintCaption(winport::ActiveXControl& control) {
  control.SetProperty(terminal::dispid::kLabelBackground, kCaptionColour);
}

void StretchBackground(terminal::VQLabel& background, winport::HWND page) {
  if (page == 0 || background.hwnd() == 0) return;
  const winport::RECT client = winport::GetClientRect(page);
  winport::MoveWindow(background.hwnd(), 0, 0, client.right - client.left, client.bottom - client.top);
  background.SetProperty(terminal::dispid::kLabelBackground, kBackgroundColour);
}

}  // namespace tradepilot
