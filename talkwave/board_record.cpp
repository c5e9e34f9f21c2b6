/*
 * Decodes one board message into a command. ParseBoardMessage reads the tag, which alone settles
 * tags 12 and up; for a shape it reads the common part, then the part its tag selects, through one
 * ByteReader whose position carries the field order. The reader's state is tested after the last
 * read and the board limits after that, so a record becomes a shape only when both hold.
 */
#include "board_record.h"

namespace talkwave {

namespace {

using winport::ByteReader;

std::int32_t ReadInt(ByteReader& in) { return static_cast<std::int32_t>(in.U32LE()); }

winport::RECT ReadRect(ByteReader& in) {
  winport::RECT rect;
  rect.left = ReadInt(in);
  rect.top = ReadInt(in);
  rect.right = ReadInt(in);
  rect.bottom = ReadInt(in);
  return rect;
}

// Takes 50 bytes, which with the 2-byte tag already read make kCommonRecordSize. Pen and brush are
// read even when their flag is 0: their bytes are there either way, and skipping them would shift
// every later field.
void ReadCommon(ByteReader& in, ShapeRecord& shape) {
  shape.type = in.U16LE();
  shape.rect = ReadRect(in);
  shape.has_pen = in.U16LE() != 0;
  shape.pen.style = ReadInt(in);
  shape.pen.width_x = ReadInt(in);
  shape.pen.width_y = ReadInt(in);
  shape.pen.colour = in.U32LE();
  shape.has_brush = in.U16LE() != 0;
  shape.brush.style = ReadInt(in);
  shape.brush.colour = in.U32LE();
  shape.brush.hatch = ReadInt(in);
}

void ReadExtension(ByteReader& in, ShapeRecord& shape) {
  switch (shape.tag) {
    case kTagRectangle:
    case kTagRoundRect:
    case kTagEllipse:
    case kTagLine:
      shape.corner.cx = ReadInt(in);
      shape.corner.cy = ReadInt(in);
      return;
    case kTagPen:
    case kTagEraser:
    case kTagMarker: {
      // A point takes 8 bytes, so with 20 left a count of 2 passes and 3 fails. The bound divides
      // because count * 8 would wrap to 0 in 32 bits for 0x20000000.
      const std::uint32_t count = in.U32LE();
      // Checked before allocating: the count is the sender's word alone.
      if (count > in.left() / 8) return in.Fail();
      shape.points.resize(count);
      for (winport::POINT& point : shape.points) {
        point.x = ReadInt(in);
        point.y = ReadInt(in);
      }
      return;
    }
    case kTagText:
    case kTagText2:
      shape.second = ReadRect(in);
      shape.text = in.Bytes(in.U32LE());
      return;
    case kTagPicture:
    case kTagPicture2:
      shape.second = ReadRect(in);
      shape.bytes_per_line = ReadInt(in);
      shape.bytes_per_pixel = ReadInt(in);
      shape.palette_colours = in.U16LE();
      shape.info_header = in.Bytes(kBitmapInfoHeaderSize);
      shape.jpeg = in.Bytes(in.U32LE());
      return;
    default:
      return;
  }
}

bool OnBoard(std::int32_t value) { return value >= -kMaxBoardCoordinate && value <= kMaxBoardCoordinate; }

bool OnBoard(const winport::RECT& rect) {
  return OnBoard(rect.left) && OnBoard(rect.top) && OnBoard(rect.right) && OnBoard(rect.bottom);
}

// Tests the second rectangle and the corner for every tag, so fields a class does not read must
// hold values in range.
bool WithinBoard(const ShapeRecord& shape) {
  if (!OnBoard(shape.rect) || !OnBoard(shape.second) || !OnBoard(shape.pen.width_x) || !OnBoard(shape.pen.width_y) ||
      !OnBoard(shape.corner.cx) || !OnBoard(shape.corner.cy)) {
    return false;
  }
  for (const winport::POINT& point : shape.points) {
    if (!OnBoard(point.x) || !OnBoard(point.y)) return false;
  }
  return true;
}

}  // namespace

BoardCommand ParseBoardMessage(winport::ByteView message) {
  ByteReader in(message);
  // The kind starts as kDropped, so the failure paths below return the command as it stands.
  BoardCommand command;
  const std::uint16_t tag = in.U16LE();
  if (!in.ok()) return command;
  if (tag == kTagDeleteLast) return {BoardCommand::Kind::kDeleteLast, {}};
  if (tag == kTagClear) return {BoardCommand::Kind::kClear, {}};
  if (tag > kTagClear) return {BoardCommand::Kind::kIgnored, {}};
  command.shape.tag = tag;
  ReadCommon(in, command.shape);
  ReadExtension(in, command.shape);
  if (in.ok() && WithinBoard(command.shape)) command.kind = BoardCommand::Kind::kAddShape;
  return command;
}

}  // namespace talkwave
