/*
 * Builds board shapes from records and keeps them in a vector in arrival order. Add stamps each
 * shape with a fresh serial, and both removals go through RemoveAt, which hands the active mark
 * back to an earlier icon and returns the area to repaint.
 */
#include "board_shapes.h"

#include <algorithm>
#include <utility>

#include "board_geometry.h"
#include "jpeg_picture.h"
#include "winport/base/rect.h"

namespace talkwave {

namespace {

bool IsIcon(const BoardShape& shape) { return shape.record.tag == kTagIcon; }

}  // namespace

BoardShape MakeBoardShape(ShapeRecord record) {
  BoardShape shape;
  if (record.tag == kTagText || record.tag == kTagText2) {
    winport::RECT& rect = record.rect;
    // A text at {10, 10, 50, 40} becomes {5, 15, 55, 35}; TextBox later makes that {1, 11, 59,
    // 39}.
    rect = {rect.left - 5, rect.top + 5, rect.right + 5, rect.bottom - 5};
  } else if (record.tag == kTagPicture || record.tag == kTagPicture2) {
    shape.picture = DecodeJpeg(record.jpeg);
    record.jpeg.clear();  // decoded once; the bytes are not needed again
  }
  shape.active = record.tag == kTagIcon;
  shape.record = std::move(record);
  return shape;
}

winport::RECT TextBox(const BoardShape& text) { return winport::InflateRect(text.record.rect, 4, 4); }

std::uint64_t ShapeList::Add(BoardShape shape) {
  if (IsIcon(shape)) {
    for (BoardShape& other : shapes_) other.active = false;
    shape.active = true;
  }
  // Overwrites whatever serial the caller set. Serials start at 1, which leaves 0 free to mean no
  // shape.
  shape.serial = next_serial_++;
  // May reallocate the vector, so pointers from Find or HitTest must not be kept across an Add.
  shapes_.push_back(std::move(shape));
  return shapes_.back().serial;
}

winport::RECT ShapeList::RemoveLast() { return shapes_.empty() ? winport::RECT{} : RemoveAt(shapes_.end() - 1); }

winport::RECT ShapeList::Remove(std::uint64_t serial) {
  const auto at = std::find_if(shapes_.begin(), shapes_.end(), [&](const BoardShape& s) { return s.serial == serial; });
  return at == shapes_.end() ? winport::RECT{} : RemoveAt(at);
}

winport::RECT ShapeList::RemoveAt(std::vector<BoardShape>::iterator at) {
  const BoardShape removed = std::move(*at);
  // Taken before the erase, which invalidates the iterator.
  const auto index = at - shapes_.begin();
  shapes_.erase(at);
  if (IsIcon(removed) && removed.active) {
    // Searches backwards from the slot before the removed one: with icons at 0 and 2, removing 2
    // looks at 1, then activates 0.
    const auto before = std::find_if(std::make_reverse_iterator(shapes_.begin() + index), shapes_.rend(), IsIcon);
    if (before != shapes_.rend()) before->active = true;
  }
  return winport::InflateRect(winport::NormalizeRect(removed.record.rect), 20, 20);
}

BoardShape* ShapeList::Find(std::uint64_t serial) {
  const auto at = std::find_if(shapes_.begin(), shapes_.end(), [&](const BoardShape& s) { return s.serial == serial; });
  return at == shapes_.end() ? nullptr : &*at;
}

BoardShape* ShapeList::HitTest(winport::POINT point) {
  const auto at = std::find_if(shapes_.begin(), shapes_.end(), [&](const BoardShape& s) { return HitsShape(s, point); });
  return at == shapes_.end() ? nullptr : &*at;
}

}  // namespace talkwave
