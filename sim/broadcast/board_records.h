// Board messages as the broadcaster sends them: one shape record of each
// kind, the delete-last and clear commands, and the fragments a message is
// cut into.  Little-endian, written field by field:
//   record: 0 tag (2) | 2 type (2) | 4 rectangle (4 x 4) | 20 pen flag (2) |
//     22 pen style, width x, width y, colour (4 x 4) | 38 brush flag (2) |
//     40 brush style, colour, hatch (4 x 3) | 52 the class's extension
//   fragment: 0 message id (4) | 4 count (4) | 8 index (4) | 12 total (4) |
//     16 the message's bytes it carries.
// Written apart from the control's record reader on purpose, so a fault in
// one is not mirrored in the other.  Pure functions; any thread.
#ifndef SIM_BROADCAST_BOARD_RECORDS_H_
#define SIM_BROADCAST_BOARD_RECORDS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace broadcast_sim {

struct BoardShape {
  std::uint16_t tag = 1;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool pen = true;
  std::int32_t pen_style = 0, pen_width = 1;
  std::uint32_t pen_colour = 0;  // 0x00BBGGRR
  bool brush = false;
  std::uint32_t brush_colour = 0x00FFFFFF;
  std::int32_t brush_style = 0, brush_hatch = 0;
  // Rectangles and lines.
  std::int32_t corner_width = 16, corner_height = 16;
  // Polylines.
  std::vector<std::pair<std::int32_t, std::int32_t>> points = {};
  // Texts and pictures.
  std::int32_t second_left = 0, second_top = 0, second_right = 0, second_bottom = 0;
  std::string text = {};  // Windows-1252
  std::string jpeg = {};
  // Written in place of the true point count, text or JPEG length.
  std::int64_t count_field = -1;
};

std::string EncodeBoardShape(const BoardShape& shape);
// A two-byte message of a tag alone (12 delete last, 13 clear, others).
std::string EncodeBoardTag(std::uint16_t tag);

// The message cut into fragments of at most `chunk` data bytes each.
std::vector<std::string> SplitBoardMessage(const std::string& message, std::uint32_t id, std::size_t chunk);
std::string BoardFragment(std::uint32_t id, std::uint32_t count, std::int32_t index, std::uint32_t total,
                          const std::string& data);

// A small JPEG for pictures: `width` x `height` of one colour (0x00BBGGRR).
std::string SolidJpeg(int width, int height, std::uint32_t colour);

// One shape of every kind, with a picture, as a broadcaster's board.
std::vector<BoardShape> SampleBoard();

}  // namespace broadcast_sim

#endif  // SIM_BROADCAST_BOARD_RECORDS_H_
