// Bitmaps: the pixels a bitmap handle, a memory device context or a window's
// face holds.
//
// A Bitmap is a plain value: width × height pixels of 24-bit colour kept as
// 0x00RRGGBB words, row after row from the top, the layout cairo's RGB24
// surfaces use, so the drawing layer (winport/gfx/device_context.h) can hand them
// to cairo without copying.  Colours cross the interface as COLORREF
// (0x00BBGGRR), as the platform's calls take them.  Copying a Bitmap copies
// its pixels.  Any thread may use its own Bitmaps.
#ifndef WINPORT_BITMAP_H_
#define WINPORT_BITMAP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winport/os/file_system.h"
#include "winport/base/types.h"

namespace winport {

using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// What GetPixel answers for a point outside the bitmap.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The largest side a bitmap may have; larger requests make an empty bitmap,
// so a file's header cannot make the process allocate without bound.
constexpr int kMaxBitmapSide = 16384;

class Bitmap {
 public:
  Bitmap() = default;
  // A bitmap filled with `fill`; a side of 0 or less, or above
  // kMaxBitmapSide, makes an empty bitmap.
  Bitmap(int width, int height, COLORREF fill = RGB(0, 0, 0));

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0; }

  // CLR_INVALID outside the bitmap; setting a pixel outside does nothing.
  COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF colour);

  // Row `y` as 0x00RRGGBB words (no bounds check: 0 <= y < height()).
  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

  // The picture as PNG bytes (empty for an empty bitmap).
  std::string EncodePng() const;
  // Writes the PNG to a Windows path through winport's file layer.
  FileStatus SavePng(std::string_view windows_path) const;

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// A COLORREF as the 0x00RRGGBB word of a pixel, and back.
constexpr std::uint32_t PixelWord(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}
constexpr COLORREF ColourOfWord(std::uint32_t word) {
  return RGB(static_cast<BYTE>(word >> 16), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word));
}

}  // namespace winport

#endif  // WINPORT_BITMAP_H_
