// The board's drawing tools: what the mouse does on the board's view.
//
// One tool object per id for each view; the view routes its button down,
// button up and mouse moves (board coordinates) to the current tool.  Every
// tool holds the mouse while a button is down on it.
//   0 select: a click selects the shape under the cursor (Shift keeps the
//     others selected; a click on nothing drops the selection without
//     Shift); dragging moves the selected shapes, or, started on a handle
//     of a selected shape, moves that handle.
//   2 icon: on button up, a 32 x 32 pointer icon at the point.
//   3 click: moves the selected shapes or a handle as the select tool does,
//     and selects nothing; the only tool the listener ever has.
//   4-7 line, rectangle, round rectangle (corners 16 x 16), ellipse: made
//     at the button down, sized by dragging its second corner; a click
//     without a drag removes it again.
//   8-10 pen, eraser, marker: each click adds a point (the last one follows
//     the mouse); a click on the first point closes the polyline and ends it.
//   11, 12 text, 13, 14 picture: on button up, a text over the dragged box
//     (100 x 20 for a click) or the board's picture at the point (nothing
//     without one), selected; then the select tool becomes current.
// New shapes are outlined with a black pen 1 pixel wide and not filled; a
// new shape is the only one selected.  Nothing is sent to the server.
// Cancel ends what the tool was doing and makes the click tool current.
// Tools keep only serial numbers of shapes, so a shape the server removes
// meanwhile is simply gone for them.  Control's thread, under the board's lock.
#ifndef TALKWAVE_BOARD_TOOLS_H_
#define TALKWAVE_BOARD_TOOLS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "board_shapes.h"
#include "winport/gfx/bitmap.h"
#include "winport/base/types.h"

namespace talkwave {

enum BoardToolId : int {
  kSelectTool = 0,
  kIconTool = 2,
  kClickTool = 3,
  kLineTool = 4,
  kRectangleTool = 5,
  kRoundRectTool = 6,
  kEllipseTool = 7,
  kPenTool = 8,
  kEraserTool = 9,
  kMarkerTool = 10,
  kTextTool = 11,
  kText2Tool = 12,
  kPictureTool = 13,
  kPicture2Tool = 14,
};

inline constexpr int kToolIconSize = 32;
inline constexpr winport::SIZE kClickedTextSize{100, 20};

// What the tools work on: the view and its board.
class ToolTarget {
 public:
  virtual ShapeList& shapes() = 0;
  // Asks for the shape's area to be painted again.
  virtual void Repaint(const BoardShape& shape) = 0;
  virtual void RepaintArea(const winport::RECT& board_area) = 0;
  virtual void HoldMouse(bool hold) = 0;
  virtual void SetTool(int id) = 0;
  // What new texts say (Windows-1252) and what new pictures show.
  virtual const std::string& tool_text() const = 0;
  virtual const winport::Bitmap& tool_picture() const = 0;

 protected:
  ~ToolTarget() = default;
};

class DrawTool {
 public:
  virtual ~DrawTool() = default;
  virtual void ButtonDown(ToolTarget& target, winport::POINT point, winport::WPARAM keys) = 0;
  virtual void ButtonUp(ToolTarget& target, winport::POINT point) = 0;
  virtual void MouseMove(ToolTarget& target, winport::POINT point) = 0;
  virtual void Cancel(ToolTarget& target);
};

class DrawTools {
 public:
  DrawTools();
  // Null for an id without a tool.
  DrawTool* Find(int id);

 private:
  std::map<int, std::unique_ptr<DrawTool>> tools_;
};

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_TOOLS_H_
