#include "board_shapes.h"

#include <algorithm>
#include <utility>

#include "jpeg_picture.h"

namespace talkwave {

namespace {

bool IsIcon(const BoardShape& shape) { return shape.record.tag == kTagIcon; }

}  // namespace

BoardShape MakeBoardShape(ShapeRecord record) {
  BoardShape shape;
  if (record.tag == kTagText || record.tag == kTagText2) {
    winport::RECT& rect = record.rect;
    rect = {rect.left - 5, rect.top + 5, rect.right + 5, rect.bottom - 5};
    shape.text_box = {rect.left - 4, rect.top - 4, rect.right + 4, rect.bottom + 4};
  } else if (record.tag == kTagPicture || record.tag == kTagPicture2) {
    shape.picture = DecodeJpeg(record.jpeg);
    record.jpeg.clear();  // decoded once; the bytes are not needed again
  }
  shape.active = record.tag == kTagIcon;
  shape.record = std::move(record);
  return shape;
}

void ShapeList::Add(BoardShape shape) {
  if (IsIcon(shape)) {
    for (BoardShape& other : shapes_) other.active = false;
    shape.active = true;
  }
  shapes_.push_back(std::move(shape));
}

winport::RECT ShapeList::RemoveLast() {
  if (shapes_.empty()) return {};
  const BoardShape removed = std::move(shapes_.back());
  shapes_.pop_back();
  if (IsIcon(removed) && removed.active) {
    const auto previous = std::find_if(shapes_.rbegin(), shapes_.rend(), IsIcon);
    if (previous != shapes_.rend()) previous->active = true;
  }
  const winport::RECT& r = removed.record.rect;
  return {std::min(r.left, r.right) - 20, std::min(r.top, r.bottom) - 20, std::max(r.left, r.right) + 20,
          std::max(r.top, r.bottom) + 20};
}

}  // namespace talkwave
