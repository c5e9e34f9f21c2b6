/*
 * Builds the bytes of board messages and cuts them into fragments. EncodeBoardShape writes a
 * common 52-byte start and then an extension chosen by the tag; SplitBoardMessage takes a finished
 * message and hands BoardFragment one slice at a time. SampleBoard supplies shapes to feed through
 * that path, with SolidJpeg making the picture. Nothing is kept between calls, so the caller
 * chooses the message id.
 */
#include "board_records.h"

#include <jpeglib.h>

#include <cstdlib>

#include "winport/base/bytes.h"

namespace broadcast_sim {

namespace {

void PutInt(winport::ByteWriter& out, std::int32_t value) { out.U32LE(static_cast<std::uint32_t>(value)); }

// A count_field of 0 or more replaces the count but not the data: 0 with four points writes a
// count of 0 and still the four points.
std::uint32_t CountOr(const BoardShape& shape, std::size_t count) {
  return shape.count_field >= 0 ? static_cast<std::uint32_t>(shape.count_field) : static_cast<std::uint32_t>(count);
}

}  // namespace

std::string EncodeBoardShape(const BoardShape& shape) {
  winport::ByteWriter out;
  out.U16LE(shape.tag);
  out.U16LE(shape.tag);
  for (std::int32_t v : {shape.left, shape.top, shape.right, shape.bottom}) PutInt(out, v);
  out.U16LE(shape.pen ? 1 : 0);
  for (std::int32_t v : {shape.pen_style, shape.pen_width, shape.pen_width}) PutInt(out, v);
  out.U32LE(shape.pen_colour);
  out.U16LE(shape.brush ? 1 : 0);
  PutInt(out, shape.brush_style);
  out.U32LE(shape.brush_colour);
  PutInt(out, shape.brush_hatch);
  const auto second = [&] {
    for (std::int32_t v : {shape.second_left, shape.second_top, shape.second_right, shape.second_bottom}) {
      PutInt(out, v);
    }
  };
  // The tag picks the extension, which starts at byte 52. A tag outside 1 to 11, such as 0, gets
  // none, and its record ends there.
  if (shape.tag >= 1 && shape.tag <= 4) {
    PutInt(out, shape.corner_width);
    PutInt(out, shape.corner_height);
  } else if (shape.tag >= 5 && shape.tag <= 7) {
    out.U32LE(CountOr(shape, shape.points.size()));
    for (const auto& [x, y] : shape.points) {
      PutInt(out, x);
      PutInt(out, y);
    }
  } else if (shape.tag == 8 || shape.tag == 9) {
    second();
    out.U32LE(CountOr(shape, shape.text.size()));
    out.Bytes(shape.text);
  } else if (shape.tag == 10 || shape.tag == 11) {
    // The second rectangle fills bytes 52 to 67 and the fixed fields run to 117, so the JPEG's
    // length stands at 118 and its data starts at 122.
    second();
    PutInt(out, 0);  // bytes per line, bytes per pixel: the reader decodes the JPEG instead
    PutInt(out, 3);
    out.U16LE(0);
    out.Bytes(std::string(40, '\0'));
    out.U32LE(CountOr(shape, shape.jpeg.size()));
    out.Bytes(shape.jpeg);
  }
  return std::move(out).bytes();
}

std::string EncodeBoardTag(std::uint16_t tag) {
  winport::ByteWriter out;
  out.U16LE(tag);
  return std::move(out).bytes();
}

// Writes the numbers as given without comparing them with `data`, so a caller can also build
// fragments that disagree with their content.
std::string BoardFragment(std::uint32_t id, std::uint32_t count, std::int32_t index, std::uint32_t total,
                          const std::string& data) {
  winport::ByteWriter out;
  out.U32LE(id);
  out.U32LE(count);
  PutInt(out, index);
  out.U32LE(total);
  out.Bytes(data);
  return std::move(out).bytes();
}

std::vector<std::string> SplitBoardMessage(const std::string& message, std::uint32_t id, std::size_t chunk) {
  // Rounds up: 1000 bytes in chunks of 400 give (1000 + 399) / 400 = 3 fragments, the last with
  // 200. An empty message still gives one fragment, without data. `chunk` must not be 0.
  const std::size_t count = message.empty() ? 1 : (message.size() + chunk - 1) / chunk;
  std::vector<std::string> fragments;
  for (std::size_t i = 0; i < count; ++i) {
    fragments.push_back(BoardFragment(id, static_cast<std::uint32_t>(count), static_cast<std::int32_t>(i),
                                      static_cast<std::uint32_t>(message.size()), message.substr(i * chunk, chunk)));
  }
  return fragments;
}

std::string SolidJpeg(int width, int height, std::uint32_t colour) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates the output and may move it as it grows, so `buffer` and
  // `size` are final only after jpeg_finish_compress. Destroying the compressor does not free it;
  // that is left to the free below.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that must be set first; the quality comes after
  // because the defaults would reset it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    // The low byte is red: 0x0000C000 gives 0, 192, 0.
    row[x * 3] = static_cast<unsigned char>(colour & 0xFF);
    row[x * 3 + 1] = static_cast<unsigned char>((colour >> 8) & 0xFF);
    row[x * 3 + 2] = static_cast<unsigned char>((colour >> 16) & 0xFF);
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return jpeg;
}

std::vector<BoardShape> SampleBoard() {
  std::vector<BoardShape> board;
  board.push_back({.tag = 1, .left = 10, .top = 10, .right = 110, .bottom = 70, .pen_width = 2,
                   .pen_colour = 0x000000FF, .brush = true, .brush_colour = 0x0000FFFF});
  board.push_back({.tag = 2, .left = 130, .top = 10, .right = 230, .bottom = 70, .pen_colour = 0x00008000,
                   .corner_width = 24, .corner_height = 24});
  board.push_back({.tag = 3, .left = 250, .top = 10, .right = 350, .bottom = 70, .pen_colour = 0x00FF0000,
                   .brush = true, .brush_colour = 0x00FFC0C0});
  board.push_back({.tag = 4, .left = 10, .top = 90, .right = 350, .bottom = 130, .pen_width = 4});
  board.push_back({.tag = 5, .pen_width = 3, .pen_colour = 0x00800080,
                   .points = {{20, 150}, {60, 190}, {100, 150}, {140, 190}}});
  board.push_back({.tag = 7, .points = {{20, 170}, {140, 170}}});
  board.push_back({.tag = 6, .points = {{70, 140}, {70, 200}}});
  // The text literal is split after \xB0 because the C that follows would otherwise be read as
  // another hex digit.
  board.push_back({.tag = 8, .left = 170, .top = 150, .right = 350, .bottom = 200, .pen_colour = 0x00000080,
                   .text = "Board \xA7 1: 20\xB0" "C \xD7 2"});
  board.push_back({.tag = 10, .left = 10, .top = 220, .right = 300, .bottom = 320, .second_left = 20,
                   .second_top = 230, .second_right = 300, .second_bottom = 320,
                   .jpeg = SolidJpeg(64, 48, 0x0000C000)});
  board.push_back({.tag = 0, .left = 200, .top = 240, .right = 232, .bottom = 272});
  return board;
}

}  // namespace broadcast_sim
