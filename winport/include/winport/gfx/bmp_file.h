// Reading .bmp files and device-independent bitmaps (DIBs).
//
// A .bmp file is a 14-byte file header ("BM", file size, two reserved words,
// offset of the pixel bits) followed by a DIB: an information header (12
// bytes for the old core header, 40 and more for the info header and its
// later extensions), a colour table, then the pixel rows, each padded to 4
// bytes, bottom row first unless the height is negative.  Every size, count
// and offset in a header is checked against the bytes that are there before it
// is used; what cannot be read is refused with an empty result.
//
// Read: 1-, 4- and 8-bit palette pictures, 16-bit (5-5-5, or the bit fields
// given), 24-bit and 32-bit pictures, uncompressed.  Run-length compressed
// pictures are refused.  Pure functions: any thread may call them.
#ifndef WINPORT_BMP_FILE_H_
#define WINPORT_BMP_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winport/gfx/bitmap.h"
#include "winport/base/bytes.h"

namespace winport {

// Layout of the 14-byte file header.
constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM", little-endian
// Header sizes of the core header and of the info header.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Compression values of the info header.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

// What a DIB's header says, checked against its bytes.
struct DibLayout {
  std::uint32_t header_size = 0;
  bool core = false;  // a 12-byte core header (16-bit sizes, 3-byte colour entries)
  int width = 0;
  int height = 0;     // always positive
  bool top_down = false;
  int bit_count = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t colors_used = 0;     // the header's own count (0 for a core header)
  std::uint32_t palette_entries = 0; // entries the colour table holds
  std::uint32_t entry_size = 0;      // 3 (core) or 4 bytes per colour entry
  std::size_t palette_offset = 0;    // from the start of the DIB
  std::size_t palette_end = 0;       // first byte after the colour table
  std::size_t bits_offset = 0;       // first byte of the pixel rows
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue bit fields of 16/32-bit pictures
  std::size_t row_bytes = 0;         // one padded row
};

// The layout of a DIB whose pixel bits start at `bits_offset` from its start
// (header size + colour table for a packed DIB); nothing when a header field
// is out of range or the bytes end before the colour table or the rows.
std::optional<DibLayout> ReadDibLayout(ByteView dib, std::size_t bits_offset);
// A packed DIB's layout: bits right after the colour table.
std::optional<DibLayout> ReadPackedDibLayout(ByteView dib);

// The picture of a DIB whose layout was read from these bytes.
Bitmap DecodeDib(ByteView dib, const DibLayout& layout);

// A whole .bmp file; an empty Bitmap when it cannot be read.
Bitmap DecodeBmp(ByteView file);
// Reads a .bmp file by its Windows path through winport's file layer.
Bitmap LoadBitmapFile(std::string_view windows_path);

// The picture as a 24-bit, bottom-up .bmp file with an info header (empty for
// an empty bitmap).
std::string EncodeBmp(const Bitmap& picture);

}  // namespace winport

#endif  // WINPORT_BMP_FILE_H_
