// The records of board messages, read field by field at their offsets.
//
// A board message is a 2-byte class tag and one record, little-endian,
// integers signed unless said otherwise.  Every record of tags 0 to 11
// starts with:
//   0 tag (2) | 2 type (2) | 4 rectangle: left, top, right, bottom (4 each) |
//   20 pen flag (2) | 22 pen: style, width x, width y, colour (4 each) |
//   38 brush flag (2) | 40 brush: style, colour, hatch (4 each)
// and goes on by class from byte 52:
//   1-4 rectangles and lines: corner ellipse width (4), height (4)
//   5-7 polylines: point count N (4, unsigned), N points of x (4), y (4)
//   8-9 texts: second rectangle (16), text length L (4, unsigned), L bytes
//       of Windows-1252 text without a terminator
//   10-11 pictures: second rectangle (16), bytes per line (4), bytes per
//       pixel (4), palette colour count (2, unsigned), bitmap information
//       header (40), JPEG length J (4, unsigned), J bytes of JPEG
// Tag 0 (the pointer icon) has the common part alone; tag 12 deletes the
// shape added last, 13 clears the board, higher tags are ignored.
//
// A record that ends early, whose counts and lengths run past the message,
// or whose coordinates, pen widths or corner sizes lie beyond
// kMaxBoardCoordinate either way, is dropped: the board is a few thousand
// pixels wide, and drawing a shape costs memory in its size.  Pure functions: any thread may call them.
#ifndef TALKWAVE_BOARD_RECORD_H_
#define TALKWAVE_BOARD_RECORD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "winport/gfx/bitmap.h"
#include "winport/base/bytes.h"
#include "winport/base/types.h"

namespace talkwave {

enum BoardTag : std::uint16_t {
  kTagIcon = 0,
  kTagRectangle = 1,
  kTagRoundRect = 2,
  kTagEllipse = 3,
  kTagLine = 4,
  kTagPen = 5,
  kTagEraser = 6,
  kTagMarker = 7,
  kTagText = 8,
  kTagText2 = 9,
  kTagPicture = 10,
  kTagPicture2 = 11,
  kTagDeleteLast = 12,
  kTagClear = 13,
};

inline constexpr std::size_t kCommonRecordSize = 52;
inline constexpr std::size_t kBitmapInfoHeaderSize = 40;
inline constexpr std::int32_t kMaxBoardCoordinate = 4096;

struct RecordPen {
  std::int32_t style = 0;
  std::int32_t width_x = 0;
  std::int32_t width_y = 0;
  winport::COLORREF colour = 0;
  friend bool operator==(const RecordPen&, const RecordPen&) = default;
};

struct RecordBrush {
  std::int32_t style = 0;
  winport::COLORREF colour = 0;
  std::int32_t hatch = 0;
  friend bool operator==(const RecordBrush&, const RecordBrush&) = default;
};

// One shape's record; the fields of other classes stay empty.
struct ShapeRecord {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  winport::RECT rect;
  bool has_pen = false;
  RecordPen pen;
  bool has_brush = false;
  RecordBrush brush;
  winport::SIZE corner;               // tags 1-4
  std::vector<winport::POINT> points;  // tags 5-7
  winport::RECT second;               // tags 8-11
  std::string text;                   // tags 8-9, Windows-1252
  std::int32_t bytes_per_line = 0;    // tags 10-11
  std::int32_t bytes_per_pixel = 0;
  std::uint16_t palette_colours = 0;
  std::string info_header;
  std::string jpeg;
  friend bool operator==(const ShapeRecord&, const ShapeRecord&) = default;
};

struct BoardCommand {
  enum class Kind { kAddShape, kDeleteLast, kClear, kIgnored, kDropped };
  Kind kind = Kind::kDropped;
  ShapeRecord shape;  // kAddShape only
};

BoardCommand ParseBoardMessage(winport::ByteView message);

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_RECORD_H_
