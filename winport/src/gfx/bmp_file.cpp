/*
 * Decodes Windows bitmaps, from a file or as a bare DIB, into a Bitmap, and encodes a Bitmap as a
 * 24-bit file. Reading has two stages: ReadHeader and WithBitsAt check the header, colour table
 * and pixel rows against the bytes and fill a DibLayout, then DecodeDib turns the rows into
 * pixels, relying on those checks. Input that fails a check gives no layout, which DecodeBmp turns
 * into an empty bitmap.
 */
#include "winport/gfx/bmp_file.h"

#include <bit>
#include <cstdlib>

#include "winport/os/file.h"

namespace winport {
namespace {

// Info header fields, from the start of the DIB.
constexpr std::size_t kWidthAt = 4, kHeightAt = 8, kPlanesAt = 12, kBitCountAt = 14, kCompressionAt = 16,
                      kColorsUsedAt = 32, kMasksAt = 40;
// Core header fields.
constexpr std::size_t kCoreWidthAt = 4, kCoreHeightAt = 6, kCorePlanesAt = 8, kCoreBitCountAt = 10;
// The file header's offset of the pixel bits.
constexpr std::size_t kBitsOffsetAt = 10;

// ReadInfo reads headers of these sizes with the same field offsets.
bool KnownInfoHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool ReadCore(ByteView dib, DibLayout& layout) {
  using little_endian::Load16;
  layout.core = true;
  // Both sides are unsigned 16-bit values here, so unlike in ReadInfo no negative height can mark
  // a top-down picture.
  layout.width = Load16(dib, kCoreWidthAt);
  layout.height = Load16(dib, kCoreHeightAt);
  layout.bit_count = Load16(dib, kCoreBitCountAt);
  // Colour entries are three bytes, without the reserved fourth byte of the info header's table.
  layout.entry_size = 3;
  layout.palette_offset = kCoreHeaderSize;
  if (Load16(dib, kCorePlanesAt) != 1) return false;
  return layout.bit_count == 1 || layout.bit_count == 4 || layout.bit_count == 8 || layout.bit_count == 24;
}

bool ReadInfo(ByteView dib, DibLayout& layout) {
  using little_endian::Load16;
  using little_endian::Load32;
  const auto width = static_cast<std::int32_t>(Load32(dib, kWidthAt));
  const auto height = static_cast<std::int32_t>(Load32(dib, kHeightAt));
  // A height of INT_MIN has no positive counterpart.
  if (height == INT32_MIN) return false;
  layout.width = width;
  layout.height = std::abs(height);
  // A negative height means the rows are stored from the top: -5 is five rows, top row first.
  layout.top_down = height < 0;
  layout.bit_count = Load16(dib, kBitCountAt);
  layout.compression = Load32(dib, kCompressionAt);
  layout.colors_used = Load32(dib, kColorsUsedAt);
  layout.entry_size = 4;
  layout.palette_offset = layout.header_size;
  if (Load16(dib, kPlanesAt) != 1) return false;
  switch (layout.bit_count) {
    case 1: case 4: case 8: case 24:
      // Run-length compressed pictures are refused.
      if (layout.compression != BI_RGB) return false;
      break;
    case 16: case 32:
      if (layout.compression == BI_BITFIELDS) {
        // The three masks follow a 40-byte header; later headers hold them.
        if (layout.header_size == kInfoHeaderSize) layout.palette_offset += 12;
        // The masks end at byte 52. Only a 40-byte header can fail this, since ReadHeader has
        // already checked that longer ones are there in full.
        if (dib.size() < kMasksAt + 12) return false;
        for (std::size_t i = 0; i < 3; ++i) layout.masks[i] = Load32(dib, kMasksAt + 4 * i);
      } else if (layout.compression == BI_RGB) {
        if (layout.bit_count == 16) {
          // Without masks in the header, 16-bit pixels have five bits per channel and leave the
          // top bit unused.
          layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
        } else {
          layout.masks[0] = 0xFF0000, layout.masks[1] = 0x00FF00, layout.masks[2] = 0x0000FF;
        }
      } else {
        return false;
      }
      break;
    default:
      return false;
  }
  return true;
}

// A channel of a bit-field pixel scaled to 0..255.
BYTE Channel(std::uint32_t pixel, std::uint32_t mask) {
  // A zero mask would make the shift below 32, which is undefined for a 32-bit value, and the
  // divisor 0.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  // The largest value the field can hold. For mask 0x03E0 the shift is 5 and top is 31, so a field
  // of 16 becomes 16 * 255 / 31 = 131.
  const std::uint64_t top = (std::uint64_t{1} << std::popcount(mask >> shift)) - 1;
  // In 64 bits: a field up to 32 bits wide times 255 does not fit 32.
  return static_cast<BYTE>(std::uint64_t{(pixel & mask) >> shift} * 255 / top);
}

}  // namespace

namespace {

// The header's fields and the colour table's size, checked against the bytes;
// the pixel rows are not looked at yet.
std::optional<DibLayout> ReadHeader(ByteView dib) {
  if (dib.size() < 4) return std::nullopt;
  DibLayout layout;
  layout.header_size = little_endian::Load32(dib, 0);
  if (layout.header_size != kCoreHeaderSize && !KnownInfoHeaderSize(layout.header_size)) return std::nullopt;
  // Comes before ReadCore and ReadInfo, whose loads up to the end of the header rely on it.
  if (dib.size() < layout.header_size) return std::nullopt;
  if (!(layout.header_size == kCoreHeaderSize ? ReadCore(dib, layout) : ReadInfo(dib, layout))) return std::nullopt;
  // Limiting the sides here also keeps the row size computed below small.
  if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaxBitmapSide || layout.height > kMaxBitmapSide) {
    return std::nullopt;
  }
  if (layout.bit_count <= 8) {
    const std::uint32_t full = 1u << layout.bit_count;
    if (layout.colors_used > full) return std::nullopt;
    // A count of 0 stands for the full table: 256 entries at 8 bits per pixel.
    layout.palette_entries = layout.colors_used != 0 ? layout.colors_used : full;
  } else {
    // An optional table of colours to prefer; the pixels do not use it.
    if (layout.colors_used > 256) return std::nullopt;
    // The table still counts towards palette_end, which is where a packed DIB's pixels start.
    layout.palette_entries = layout.colors_used;
  }
  layout.palette_end = layout.palette_offset + std::size_t{layout.palette_entries} * layout.entry_size;
  if (layout.palette_end > dib.size()) return std::nullopt;
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, which gives 16
  // bytes.
  layout.row_bytes = (static_cast<std::size_t>(layout.width) * layout.bit_count + 31) / 32 * 4;
  return layout;
}

std::optional<DibLayout> WithBitsAt(std::optional<DibLayout> layout, ByteView dib, std::size_t bits_offset) {
  // Pixels may start after a gap behind the colour table but may not overlap it.
  if (!layout || bits_offset < layout->palette_end) return std::nullopt;
  // Worked out in 64 bits, so that a large picture cannot wrap round and pass the size check.
  const std::uint64_t bits_end = bits_offset + std::uint64_t{layout->row_bytes} * layout->height;
  if (bits_end > dib.size()) return std::nullopt;
  layout->bits_offset = bits_offset;
  return layout;
}

}  // namespace

// The offset counts from the start of the DIB, not of a file.
std::optional<DibLayout> ReadDibLayout(ByteView dib, std::size_t bits_offset) {
  return WithBitsAt(ReadHeader(dib), dib, bits_offset);
}

std::optional<DibLayout> ReadPackedDibLayout(ByteView dib) {
  auto layout = ReadHeader(dib);
  if (!layout) return std::nullopt;
  // Read before the layout is moved from in the call below.
  const std::size_t bits_offset = layout->palette_end;
  return WithBitsAt(std::move(layout), dib, bits_offset);
}

// The layout must come from ReadDibLayout or ReadPackedDibLayout for these same bytes, since the
// offsets are not checked again as a whole here.
Bitmap DecodeDib(ByteView dib, const DibLayout& layout) {
  const std::size_t bits_offset = layout.bits_offset;
  Bitmap picture(layout.width, layout.height);
  std::vector<std::uint32_t> palette(layout.palette_entries);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::size_t at = layout.palette_offset + i * layout.entry_size;
    // Entries are blue, green, red (and a reserved byte).
    palette[i] = PixelWord(RGB(dib.at(at + 2), dib.at(at + 1), dib.at(at)));
  }
  for (int r = 0; r < layout.height; ++r) {
    const ByteView bits = dib.sub(bits_offset + static_cast<std::size_t>(r) * layout.row_bytes, layout.row_bytes);
    // Bottom-up pictures store the lowest row first: with a height of 3, stored row 0 goes to row
    // 2.
    std::uint32_t* out = picture.row(layout.top_down ? r : layout.height - 1 - r);
    for (int x = 0; x < layout.width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      switch (layout.bit_count) {
        case 1: case 4: case 8: {
          const std::size_t bit = ux * layout.bit_count;
          // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 3 starts at bit 12,
          // which is byte 1 with shift 0, its low half.
          const unsigned shift = 8 - layout.bit_count - bit % 8;
          const unsigned index = (bits.at(bit / 8) >> shift) & ((1u << layout.bit_count) - 1);
          // The table may be shorter than the bit count allows, so an index past its end gives the
          // word 0.
          out[x] = index < palette.size() ? palette[index] : 0;
          break;
        }
        case 24:
          out[x] = PixelWord(RGB(bits.at(ux * 3 + 2), bits.at(ux * 3 + 1), bits.at(ux * 3)));
          break;
        default: {
          const std::uint32_t pixel = layout.bit_count == 16 ? little_endian::Load16(bits, ux * 2)
                                                             : little_endian::Load32(bits, ux * 4);
          out[x] = PixelWord(RGB(Channel(pixel, layout.masks[0]), Channel(pixel, layout.masks[1]),
                                 Channel(pixel, layout.masks[2])));
        }
      }
    }
  }
  return picture;
}

Bitmap DecodeBmp(ByteView file) {
  if (file.size() < kBmpFileHeaderSize || little_endian::Load16(file, 0) != kBmpSignature) return {};
  const std::uint32_t bits_at = little_endian::Load32(file, kBitsOffsetAt);
  // Without this the subtraction below would wrap, as the values are unsigned.
  if (bits_at < kBmpFileHeaderSize) return {};
  const ByteView dib = file.sub(kBmpFileHeaderSize, file.size() - kBmpFileHeaderSize);
  // The file counts the offset from its own start, the DIB from behind the file header: 54 becomes
  // 40.
  const std::size_t bits_offset = bits_at - kBmpFileHeaderSize;
  const auto layout = ReadDibLayout(dib, bits_offset);
  if (!layout) return {};
  return DecodeDib(dib, *layout);
}

Bitmap LoadBitmapFile(std::string_view windows_path) {
  const auto bytes = ReadWholeFile(windows_path);
  // A file that cannot be read and one that cannot be decoded both come back as an empty bitmap.
  if (!bytes.ok()) return {};
  return DecodeBmp(*bytes);
}

std::string EncodeBmp(const Bitmap& picture) {
  if (picture.empty()) return {};
  const auto width = static_cast<std::uint32_t>(picture.width());
  const auto height = static_cast<std::uint32_t>(picture.height());
  // Rounds up to whole groups of four bytes: a width of 5 needs 15 bytes and gets 16.
  const std::uint32_t row_bytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t bits_at = kBmpFileHeaderSize + kInfoHeaderSize;
  ByteWriter out;
  // File header: signature, file size, two reserved words, offset of the bits.
  out.U16LE(kBmpSignature);
  out.U32LE(bits_at + row_bytes * height);
  out.U32LE(0);
  out.U32LE(bits_at);
  // Info header: size, width, height, planes, bit count, then compression,
  // image size, resolution and colour counts, all 0.
  out.U32LE(kInfoHeaderSize);
  out.U32LE(width);
  out.U32LE(height);
  out.U16LE(1);
  out.U16LE(24);
  for (int i = 0; i < 6; ++i) out.U32LE(0);
  // The height was written as positive, which means bottom-up, so the last row goes first.
  for (int y = picture.height() - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width(); ++x) {
      const COLORREF c = picture.GetPixel(x, y);
      out.U8(GetBValue(c)), out.U8(GetGValue(c)), out.U8(GetRValue(c));
    }
    // Fills the row up to row_bytes, one byte for a width of 5; readers find the next row by that
    // padded size.
    for (std::uint32_t pad = width * 3; pad < row_bytes; ++pad) out.U8(0);
  }
  return std::move(out).bytes();
}

}  // namespace winport
