// Draws the board's shapes on winport's raster.
//
// Every shape draws at its board rectangle minus the view's scroll offset.
// Outlines use the record's pen, its style included, and fills its brush,
// solid or hatched, each only when its flag is set (and a null pen or brush
// style draws nothing either); a pen width below 1 draws 1 pixel wide.  Erasers draw white and 15 wide, markers blue
// and 10 wide mixed by XOR, whatever their pen says; texts draw in the pen's
// colour, transparently, with word breaks and expanded tabs; a picture
// draws unscaled at the top-left of the intersection of its two rectangles;
// the active pointer icon draws at its rectangle's top-left, above the rest.
// A selected shape has its handles (board_geometry.h) drawn as inverted
// squares first.
//
// Callers draw on their own bitmaps: any thread, one bitmap at a time.
#ifndef TALKWAVE_BOARD_PAINTER_H_
#define TALKWAVE_BOARD_PAINTER_H_

#include <utility>

#include "board_shapes.h"
#include "winport/gfx/bitmap.h"
#include "winport/gfx/device_context.h"
#include "winport/gfx/icon.h"

namespace talkwave {

// The ends of a tag-4 line, pulled in by the pen's widths: towards larger
// coordinates the start moves (w + 1) / 2 in and the end w / 2, the other
// way round when the line runs towards smaller ones; a coordinate the line
// does not change stays.
std::pair<winport::POINT, winport::POINT> LineEnds(const ShapeRecord& line);

// Every shape but icons in list order, then the active icon on top.  Only
// what may fall in `area` (view coordinates) is drawn: callers paint that
// part of the view alone.
void DrawBoard(winport::DeviceContext& dc, const ShapeList& shapes, winport::POINT scroll_offset,
               const winport::Icon& pointer, const winport::RECT& area);

// The view's pixels: white, with the board drawn on it.
winport::Bitmap RenderBoard(const ShapeList& shapes, winport::SIZE view, winport::POINT scroll_offset,
                            const winport::Icon& pointer);

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_PAINTER_H_
