/*
 * Turns mouse events into edits of the target's shape list. DrawTools maps ids to tool objects,
 * and classes that serve several shapes get their tag at construction. A tool keeps its state
 * between button down, move and up in its own fields, naming a shape by serial and looking it up
 * again at each event. Changes to a visible shape are bracketed by two Repaint calls, one for the
 * area it leaves and one for the area it takes.
 */
#include "board_tools.h"

#include <utility>

#include "board_geometry.h"
#include "winport/base/messages.h"
#include "winport/base/rect.h"

namespace talkwave {

namespace {

using winport::POINT;
using winport::RECT;

constexpr winport::COLORREF kBlack = winport::RGB(0, 0, 0);

// Every shape but the one of `kept` (0: none).
void Deselect(ToolTarget& target, std::uint64_t kept) {
  for (BoardShape& shape : target.shapes().shapes()) {
    // Skips shapes that are not selected, so just those whose look changes are repainted.
    if (shape.selected && shape.serial != kept) {
      shape.selected = false;
      target.Repaint(shape);
    }
  }
}


// A new shape of `tag` at `rect`, the only one selected.
BoardShape& AddShape(ToolTarget& target, std::uint16_t tag, const RECT& rect) {
  Deselect(target, 0);
  BoardShape shape;
  shape.record.tag = shape.record.type = tag;
  shape.record.rect = rect;
  shape.record.has_pen = true;
  shape.record.pen = {.style = 0, .width_x = 1, .width_y = 1, .colour = kBlack};
  shape.record.corner = {16, 16};
  shape.selected = true;
  // Add returns a serial, and Find turns it into a reference into the list's vector. That
  // reference holds only until the list is next changed, so callers finish with it at once or keep
  // the serial.
  BoardShape& added = *target.shapes().Find(target.shapes().Add(std::move(shape)));
  target.Repaint(added);
  return added;
}

// Moving the selected shapes, or one handle of one of them, by the mouse.
class DragTool : public DrawTool {
 public:
  void ButtonUp(ToolTarget& target, POINT) override { EndDrag(target); }

  void MouseMove(ToolTarget& target, POINT point) override {
    if (mode_ == Mode::kMove) {
      for (BoardShape& shape : target.shapes().shapes()) {
        if (!shape.selected) continue;
        target.Repaint(shape);
        // Moves by the step since the last event: from (10, 10) to (13, 8) every selected shape
        // shifts by 3 and -2. This relies on last_ being updated on each move.
        MoveShapeBy(shape, point.x - last_.x, point.y - last_.y);
        target.Repaint(shape);
      }
    } else if (mode_ == Mode::kHandle) {
      // Looked up on each move, because the shape may have been removed during the drag; the drag
      // then does nothing.
      if (BoardShape* shape = target.shapes().Find(serial_)) {
        target.Repaint(*shape);
        MoveHandle(*shape, handle_, point);
        target.Repaint(*shape);
      }
    }
    last_ = point;
  }

  void Cancel(ToolTarget& target) override {
    EndDrag(target);
    DrawTool::Cancel(target);
  }

 protected:
  // The topmost selected shape with a handle at `point` (and that handle), or null.
  static BoardShape* SelectedHandleAt(ToolTarget& target, POINT point, int* handle) {
    auto& shapes = target.shapes().shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
      // Handle numbers start at 1, and 0 means none. The out value is overwritten for each
      // selected shape tested, so it is meaningful only when a shape is returned.
      if (it->selected && (*handle = HandleAt(*it, point)) != 0) return &*it;
    }
    return nullptr;
  }

  // Holds the mouse; a handle of a selected shape, else a selected shape
  // under the point, starts a drag.
  void BeginDrag(ToolTarget& target, POINT point) {
    target.HoldMouse(true);
    last_ = point;
    mode_ = Mode::kNone;
    // Handles are tried before shape bodies, so a press where both lie resizes instead of moving.
    if (const BoardShape* shape = SelectedHandleAt(target, point, &handle_)) {
      mode_ = Mode::kHandle;
      serial_ = shape->serial;
      return;
    }
    for (const BoardShape& shape : target.shapes().shapes()) {
      // Notes only that some selected shape was hit; MouseMove then moves all the selected ones.
      if (shape.selected && HitsShape(shape, point)) mode_ = Mode::kMove;
    }
  }

  void EndDrag(ToolTarget& target) {
    target.HoldMouse(false);
    mode_ = Mode::kNone;
  }

 private:
  enum class Mode { kNone, kMove, kHandle };
  Mode mode_ = Mode::kNone;
  POINT last_;
  std::uint64_t serial_ = 0;
  int handle_ = 0;
};

class ClickTool final : public DragTool {
 public:
  void ButtonDown(ToolTarget& target, POINT point, winport::WPARAM) override { BeginDrag(target, point); }
};

class SelectTool final : public DragTool {
 public:
  void ButtonDown(ToolTarget& target, POINT point, winport::WPARAM keys) override {
    int handle = 0;
    // A press on a handle leaves the selection alone; otherwise a different shape under the point
    // could take it over and the handle drag would be lost.
    if (SelectedHandleAt(target, point, &handle) == nullptr) {
      BoardShape* hit = target.shapes().HitTest(point);
      // An already selected shape keeps the whole selection, so that a group can be dragged by any
      // of its members without Shift.
      const bool keep = (keys & winport::MK_SHIFT) != 0 || (hit != nullptr && hit->selected);
      if (!keep) Deselect(target, hit != nullptr ? hit->serial : 0);
      if (hit != nullptr && !hit->selected) {
        hit->selected = true;
        target.Repaint(*hit);
      }
    }
    // Comes after the selection changes, so a shape selected by this press can be dragged in the
    // same movement.
    BeginDrag(target, point);
  }
};

class IconTool final : public DrawTool {
 public:
  void ButtonDown(ToolTarget& target, POINT, winport::WPARAM) override { target.HoldMouse(true); }
  void ButtonUp(ToolTarget& target, POINT point) override {
    target.HoldMouse(false);
    // The release point is the top-left corner: (100, 50) gives {100, 50, 132, 82}. Adding the
    // icon also makes it the active one.
    AddShape(target, kTagIcon, {point.x, point.y, point.x + kToolIconSize, point.y + kToolIconSize});
  }
  void MouseMove(ToolTarget&, POINT) override {}
};

// Lines, rectangles, round rectangles and ellipses.
class RectTool final : public DrawTool {
 public:
  explicit RectTool(std::uint16_t tag) : tag_(tag) {}

  void ButtonDown(ToolTarget& target, POINT point, winport::WPARAM) override {
    target.HoldMouse(true);
    down_ = point;
    // The shape enters the list with no size, and MouseMove stretches it from there.
    serial_ = AddShape(target, tag_, {point.x, point.y, point.x, point.y}).serial;
  }

  void ButtonUp(ToolTarget& target, POINT point) override {
    target.HoldMouse(false);
    // Compares only the end points, so dragging away and back to the start also removes the shape.
    if (point == down_ && target.shapes().Find(serial_) != nullptr) {
      target.RepaintArea(target.shapes().Remove(serial_));
    }
    // No shape has serial 0, so later mouse moves find nothing to stretch.
    serial_ = 0;
  }

  void MouseMove(ToolTarget& target, POINT point) override {
    if (BoardShape* shape = target.shapes().Find(serial_)) {
      target.Repaint(*shape);
      // The handle that follows the mouse is number 2 on a line and number 5 on the other shapes.
      MoveHandle(*shape, tag_ == kTagLine ? 2 : 5, point);
      target.Repaint(*shape);
    }
  }

  // Forgets the shape but leaves it in the list at the size it had reached.
  void Cancel(ToolTarget& target) override {
    serial_ = 0;
    DrawTool::Cancel(target);
  }

 private:
  const std::uint16_t tag_;
  POINT down_;
  std::uint64_t serial_ = 0;
};

// Pens, erasers and markers.
class PolyTool final : public DrawTool {
 public:
  explicit PolyTool(std::uint16_t tag) : tag_(tag) {}

  void ButtonDown(ToolTarget& target, POINT point, winport::WPARAM) override {
    // Null before the first click and also when the shape was removed meanwhile; either way this
    // click starts a new polyline.
    BoardShape* shape = target.shapes().Find(serial_);
    if (shape == nullptr) {
      target.HoldMouse(true);
      BoardShape& made = AddShape(target, tag_, {point.x, point.y, point.x, point.y});
      made.record.points = {point, point};  // the last point follows the mouse
      serial_ = made.serial;
      return;
    }
    std::vector<POINT>& points = shape->record.points;
    target.Repaint(*shape);
    // Clicks at A and B leave {A, B, B}, so the third click is the first that can close the shape,
    // giving {A, B, A}. With only {A, A}, a second click near A adds a point instead.
    if (points.size() > 2 && winport::PtInRect(HandleSquare(points.front()), point)) {
      points.back() = points.front();
      End(target);
    } else {
      // Fixes the point that followed the mouse where the click fell, then appends a copy as the
      // new follower.
      points.back() = point;
      points.push_back(point);
    }
    MoveHandle(*shape, HandleCount(*shape), points.back());  // fits the rectangle to the points
    target.Repaint(*shape);
  }

  void ButtonUp(ToolTarget&, POINT) override {}

  void MouseMove(ToolTarget& target, POINT point) override {
    if (BoardShape* shape = target.shapes().Find(serial_)) {
      target.Repaint(*shape);
      // The last handle belongs to the last point, the one not yet fixed by a click.
      MoveHandle(*shape, HandleCount(*shape), point);
      target.Repaint(*shape);
    }
  }

  void Cancel(ToolTarget& target) override {
    End(target);
    DrawTool::Cancel(target);
  }

 private:
  // Leaves the shape in the list. The mouse is held from the first click to here, across button
  // releases, which is why ButtonUp does nothing.
  void End(ToolTarget& target) {
    serial_ = 0;
    target.HoldMouse(false);
  }

  const std::uint16_t tag_;
  std::uint64_t serial_ = 0;
};

// Texts and pictures.
class TextTool final : public DrawTool {
 public:
  explicit TextTool(std::uint16_t tag) : tag_(tag) {}

  void ButtonDown(ToolTarget& target, POINT point, winport::WPARAM) override {
    target.HoldMouse(true);
    down_ = point;
  }

  void ButtonUp(ToolTarget& target, POINT point) override {
    target.HoldMouse(false);
    if (tag_ == kTagText || tag_ == kTagText2) {
      // Allows dragging in any direction: down at (80, 60) and up at (20, 30) gives {20, 30, 80,
      // 60}.
      RECT box = winport::NormalizeRect({down_.x, down_.y, point.x, point.y});
      if (point == down_) box = {point.x, point.y, point.x + kClickedTextSize.cx, point.y + kClickedTextSize.cy};
      BoardShape& text = AddShape(target, tag_, box);
      text.record.text = target.tool_text();
      // AddShape painted the shape before its text was set, so it is repainted.
      target.Repaint(text);
    } else if (const winport::Bitmap& picture = target.tool_picture(); !picture.empty()) {
      const RECT at{point.x, point.y, point.x + picture.width(), point.y + picture.height()};
      BoardShape& shape = AddShape(target, tag_, at);
      // With both rectangles equal their intersection is the full picture, so nothing is cut off
      // when it is drawn.
      shape.record.second = at;
      shape.picture = picture;
      target.Repaint(shape);
    }
    // Runs even when there was no picture to add.
    target.SetTool(kSelectTool);
  }

  void MouseMove(ToolTarget&, POINT) override {}

 private:
  const std::uint16_t tag_;
  POINT down_;
};

}  // namespace

// The shared end of every Cancel; overriding tools drop their own state first, then call this.
void DrawTool::Cancel(ToolTarget& target) {
  target.HoldMouse(false);
  target.SetTool(kClickTool);
}

DrawTools::DrawTools() {
  tools_[kSelectTool] = std::make_unique<SelectTool>();
  tools_[kIconTool] = std::make_unique<IconTool>();
  tools_[kClickTool] = std::make_unique<ClickTool>();
  tools_[kLineTool] = std::make_unique<RectTool>(kTagLine);
  tools_[kRectangleTool] = std::make_unique<RectTool>(kTagRectangle);
  tools_[kRoundRectTool] = std::make_unique<RectTool>(kTagRoundRect);
  tools_[kEllipseTool] = std::make_unique<RectTool>(kTagEllipse);
  tools_[kPenTool] = std::make_unique<PolyTool>(kTagPen);
  tools_[kEraserTool] = std::make_unique<PolyTool>(kTagEraser);
  tools_[kMarkerTool] = std::make_unique<PolyTool>(kTagMarker);
  tools_[kTextTool] = std::make_unique<TextTool>(kTagText);
  tools_[kText2Tool] = std::make_unique<TextTool>(kTagText2);
  tools_[kPictureTool] = std::make_unique<TextTool>(kTagPicture);
  tools_[kPicture2Tool] = std::make_unique<TextTool>(kTagPicture2);
}

// Uses find because operator[] would insert an empty entry for an unknown id, such as 1.
DrawTool* DrawTools::Find(int id) {
  const auto it = tools_.find(id);
  return it == tools_.end() ? nullptr : it->second.get();
}

}  // namespace talkwave
