/*
 * Turns JPEG bytes into a bitmap of 32-bit pixels. DecodeJpeg sets up libjpeg's state, the picture
 * and the row buffer, then hands them to Decode, which runs the library step by step. A libjpeg
 * error jumps back into Decode and becomes false, so the clean-up in DecodeJpeg still runs.
 */
#include "jpeg_picture.h"

// jpeglib.h needs the standard types declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace talkwave {

namespace {

// The base must stay the first member: libjpeg hands back a pointer to it, and EscapeOnError casts
// that pointer to the whole struct.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

[[noreturn]] void EscapeOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void Quiet(j_common_ptr) {}

// Only trivially destructible locals live here: a longjmp out of libjpeg
// skips this frame's destructors.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, winport::ByteView jpeg, winport::Bitmap& out,
            std::vector<unsigned char>& row) {
  if (setjmp(errors.escape) != 0) return false;
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  // A 2048 x 2048 picture has 4194304 pixels, exactly the limit, and still passes.
  const long pixels = static_cast<long>(info.image_width) * static_cast<long>(info.image_height);
  if (pixels > kMaxPicturePixels || info.image_width == 0 || info.image_height == 0) return false;
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out = winport::Bitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  row.resize(static_cast<std::size_t>(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    std::uint32_t* pixels_out = out.row(y);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      // Red goes to bits 16-23, green to 8-15, blue to 0-7: bytes 0x12, 0x34, 0x56 give 0x123456.
      pixels_out[x] = (static_cast<std::uint32_t>(row[x * 3]) << 16) | (static_cast<std::uint32_t>(row[x * 3 + 1]) << 8) |
                      row[x * 3 + 2];
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

winport::Bitmap DecodeJpeg(winport::ByteView jpeg) {
  if (jpeg.empty()) return {};
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = EscapeOnError;
  errors.base.output_message = Quiet;
  jpeg_create_decompress(&info);
  winport::Bitmap picture;
  std::vector<unsigned char> row;
  const bool decoded = Decode(info, errors, jpeg, picture, row);
  // Reached after success and failure alike; it frees what libjpeg allocated, even when an error
  // left decoding halfway.
  jpeg_destroy_decompress(&info);
  return decoded ? picture : winport::Bitmap();
}

}  // namespace talkwave
