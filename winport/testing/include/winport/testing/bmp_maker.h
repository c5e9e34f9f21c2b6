// Writes small .bmp files by hand for tests: a 24-bit picture from rows of
// colours.  Written apart from winport's encoder on purpose, so a fault in
// the encoder is not mirrored in the files the reader is tested with.
#ifndef WINPORT_TESTING_BMP_MAKER_H_
#define WINPORT_TESTING_BMP_MAKER_H_

#include <string>
#include <vector>

#include "winport/gfx/bitmap.h"
#include "winport/base/bytes.h"

namespace winport::testing {

// A bottom-up 24-bit .bmp with an info header; rows[0] is the top row.
inline std::string MakeBmp24(const std::vector<std::vector<COLORREF>>& rows) {
  const auto height = static_cast<std::uint32_t>(rows.size());
  const auto width = static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].size());
  const std::uint32_t row_bytes = (width * 3 + 3) / 4 * 4;
  ByteWriter out;
  out.U16LE(0x4D42);
  out.U32LE(14 + 40 + row_bytes * height);
  out.U32LE(0);
  out.U32LE(14 + 40);
  out.U32LE(40);
  out.U32LE(width);
  out.U32LE(height);
  out.U16LE(1);
  out.U16LE(24);
  for (int i = 0; i < 6; ++i) out.U32LE(0);
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    for (COLORREF c : *r) out.U8(GetBValue(c)), out.U8(GetGValue(c)), out.U8(GetRValue(c));
    for (std::uint32_t pad = width * 3; pad < row_bytes; ++pad) out.U8(0);
  }
  return std::move(out).bytes();
}

// A w × h picture of one colour, as a .bmp.
inline std::string MakeSolidBmp(int width, int height, COLORREF colour) {
  return MakeBmp24(std::vector<std::vector<COLORREF>>(height, std::vector<COLORREF>(width, colour)));
}

}  // namespace winport::testing

#endif  // WINPORT_TESTING_BMP_MAKER_H_
