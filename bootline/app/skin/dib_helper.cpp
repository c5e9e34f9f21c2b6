/*
 * Loads a .bmp file as a packed DIB (header, colour table and pixels in one byte string), reads
 * its header and draws it. DibRead passes the file's bytes to DibReadBytes, and the handle then
 * goes to DibCreatePalette or DibPaint. The size accessors build on each other, from colour count
 * to table size to pixel offset, while painting relies on the library's layout check and decoder.
 */
#include "app/skin/dib_helper.h"

#include "winport/gfx/bmp_file.h"
#include "winport/base/bytes.h"
#include "winport/os/file.h"

namespace bootline {
namespace {

using winport::little_endian::Load16;
using winport::little_endian::Load32;

bool IsInfoHeader(std::string_view dib) { return Load32(dib, 0) == winport::kInfoHeaderSize; }

}  // namespace

HDIB CDibHelper::DibRead(std::string_view windows_path) {
  const auto bytes = winport::ReadWholeFile(windows_path);
  if (!bytes.ok()) return nullptr;
  return DibReadBytes(*bytes);
}

// Only length and signature are checked: a file of exactly 14 bytes gives an empty but non-null
// DIB.
HDIB CDibHelper::DibReadBytes(std::string_view file) {
  if (file.size() < winport::kBmpFileHeaderSize || Load16(file, 0) != winport::kBmpSignature) return nullptr;
  return std::make_shared<const std::string>(file.substr(winport::kBmpFileHeaderSize));
}

std::uint32_t CDibHelper::DibColorCount(std::string_view dib) {
  if (IsInfoHeader(dib)) {
    // A non-zero count in an info header overrides the bit depth; zero means the full table, so 8
    // bits give 256 colours.
    const std::uint32_t used = Load32(dib, 32);
    if (used != 0) return used;
  }
  const std::uint16_t bits = IsInfoHeader(dib) ? Load16(dib, 14) : Load16(dib, 10);
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

std::uint32_t CDibHelper::DibPaletteSize(std::string_view dib) {
  return DibColorCount(dib) * (IsInfoHeader(dib) ? 4 : 3);
}

std::size_t CDibHelper::DibBits(std::string_view dib) {
  // A 40-byte info header with 256 colours puts the pixels at 40 + 256 * 4 = 1064.
  return std::size_t{Load32(dib, 0)} + DibPaletteSize(dib);
}

std::int32_t CDibHelper::DibWidth(std::string_view dib) {
  return IsInfoHeader(dib) ? static_cast<std::int32_t>(Load32(dib, 4)) : Load16(dib, 4);
}

std::int32_t CDibHelper::DibHeight(std::string_view dib) {
  return IsInfoHeader(dib) ? static_cast<std::int32_t>(Load32(dib, 8)) : Load16(dib, 6);
}

bool CDibHelper::DibCreatePalette(const HDIB& dib, CPalette& palette) {
  if (!dib) return false;
  const std::uint32_t count = DibColorCount(*dib);
  const std::size_t entry = IsInfoHeader(*dib) ? 4 : 3;
  const std::size_t table = Load32(*dib, 0);
  // Tested before the clear, so a refused DIB leaves the caller's palette as it was.
  if (count == 0 || table + count * entry > dib->size()) return false;
  const winport::ByteView bytes(*dib);
  palette.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entries are stored blue, green, red; the step passes over an info header's fourth byte.
    const std::size_t at = table + i * entry;
    palette.push_back(winport::RGB(bytes.at(at + 2), bytes.at(at + 1), bytes.at(at)));
  }
  return true;
}

int CDibHelper::DibPaint(winport::DeviceContext& dc, const winport::RECT& destination, const HDIB& dib,
                         const winport::RECT& source, const CPalette* /*palette*/) {
  // The DIB's own colour table gives every pixel its colour, so a 24-bit
  // target needs no palette selected.
  if (!dib) return 0;
  const auto layout = winport::ReadPackedDibLayout(*dib);
  if (!layout) return 0;
  const winport::Bitmap picture = winport::DecodeDib(*dib, *layout);
  const int saved = dc.SetStretchBltMode(winport::COLORONCOLOR);
  if (destination.Width() == source.Width() && destination.Height() == source.Height()) {
    dc.BitBlt(destination.left, destination.top, source.Width(), source.Height(), picture, source.left, source.top);
  } else {
    dc.StretchBlt(destination, picture, source);
  }
  dc.SetStretchBltMode(saved);
  return picture.height();
}

}  // namespace bootline
