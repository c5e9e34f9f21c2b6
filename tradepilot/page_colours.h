// The colours the screen's pages give their labels, by the terminal's
// colour index: captions and headings, and a background label that covers
// the whole page (stretched again on every resize); and the solid colour of
// the strategy pages' own background.  UI thread.
#ifndef TRADEPILOT_PAGE_COLOURS_H_
#define TRADEPILOT_PAGE_COLOURS_H_

#include <cstdint>

#include "terminal/controls/vq_controls.h"
#include "winport/gfx/device_context.h"

namespace tradepilot {

inline constexpr std::int64_t kCaptionColour = 52;
inline constexpr std::int64_t kBackgroundColour = 54;
// What the strategy pages answer to WM_CTLCOLORDLG: their background.
inline const winport::Brush kPageBrush{winport::RGB(206, 208, 210), false};
// The id of labels the code never looks up.
inline constexpr winport::UINT kStaticId = 0xFFFF;

// Gives `control` (a label, or a check box shown as a caption) the caption colour.
void PaintCaption(winport::Control& control);
// Moves `background` over the whole client area of `page` and gives it the
// background colour; nothing before either window exists.
void StretchBackground(terminal::VQLabel& background, winport::HWND page);

}  // namespace tradepilot

#endif  // TRADEPILOT_PAGE_COLOURS_H_
