/*
 * Holds a picture as rows of 32-bit pixel words, with bounds-checked access to single pixels and
 * PNG output through cairo.
 */
#include "winport/gfx/bitmap.h"

#include <cairo.h>

#include "winport/os/file.h"

namespace winport {

Bitmap::Bitmap(int width, int height, COLORREF fill) {
  // A side that is not positive or is above kMaxBitmapSide leaves the bitmap without pixels
  // instead of failing.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * height, PixelWord(fill));
}

COLORREF Bitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  return ColourOfWord(row(y)[x]);
}

void Bitmap::SetPixel(int x, int y, COLORREF colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  row(y)[x] = PixelWord(colour);
}

std::string Bitmap::EncodePng() const {
  if (empty()) return {};
  // cairo reads the words in place; its RGB24 stride for 32-bit pixels is the
  // row's byte width, which is how the words are laid out.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width_);
  // cairo wants a writable pointer and this method is const, so it gets a copy, which must live
  // until the surface is destroyed.
  std::vector<std::uint32_t> copy = pixels_;
  std::string png;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_RGB24, width_, height_, stride);
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // cairo delivers the PNG in pieces, so they are appended.
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

FileStatus Bitmap::SavePng(std::string_view windows_path) const {
  // An empty bitmap encodes to no bytes, and those are still passed on to be written.
  return WriteFileAtomically(windows_path, EncodePng(), FileMode::kShared);
}

}  // namespace winport
