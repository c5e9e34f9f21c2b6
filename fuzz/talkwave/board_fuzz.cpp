// Feeds arbitrary board fragments to the joiner, and every message it hands
// out (and the input itself, as one message) to the record reader, the
// shapes and their drawing with their handles, JPEG pictures included, as a
// hostile broadcaster would send them.  The input is a run of fragments, each preceded by its
// length (2 bytes, little-endian).  A message never passes its bound, and a
// shape's points, text and JPEG never pass their message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board_painter.h"
#include "board_record.h"
#include "board_shapes.h"
#include "board_stream.h"
#include "winport/base/bytes.h"

namespace {

void Board(const std::string& message, talkwave::ShapeList& list) {
  if (message.size() > talkwave::kMaxBoardMessageSize) std::abort();
  const talkwave::BoardCommand command = talkwave::ParseBoardMessage(message);
  if (command.kind != talkwave::BoardCommand::Kind::kAddShape) return;
  const talkwave::ShapeRecord& shape = command.shape;
  if (shape.points.size() * 8 + shape.text.size() + shape.jpeg.size() > message.size()) std::abort();
  list.Add(talkwave::MakeBoardShape(shape));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const winport::ByteView input(data, size);
  talkwave::ShapeList list;
  Board(std::string(input.chars()), list);
  talkwave::BoardStream stream;
  winport::ByteReader fragments(input);
  while (fragments.left() >= 2) {
    const std::uint16_t length = fragments.U16LE();
    const std::string_view fragment = fragments.Bytes(std::min<std::size_t>(length, fragments.left()));
    if (auto message = stream.Append(fragment)) Board(*message, list);
  }
  // Drawn selected (with their handles) on a small view, scrolled, so
  // far-off coordinates are clipped.
  for (talkwave::BoardShape& shape : list.shapes()) shape.selected = true;
  talkwave::RenderBoard(list, {64, 48}, {6, 5}, {});
  return 0;
}
