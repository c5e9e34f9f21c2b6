// CDibHelper: reads a .bmp file into a device-independent bitmap held in
// memory (the file without its 14-byte file header) and paints it, with the
// palette its colour table gives.  The staff settings dialog paints its
// background with it.
//
// The header accessors follow the two header kinds: a header size of 40 is
// an info header (32-bit sizes, 4-byte colour entries), any other size is
// read as a core header (16-bit sizes, 3-byte entries).  They read zero past
// the end of the bytes; DibPaint draws only a DIB whose every size checks.
#ifndef BOOTLINE_APP_SKIN_DIB_HELPER_H_
#define BOOTLINE_APP_SKIN_DIB_HELPER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winport/gfx/bitmap.h"
#include "winport/gfx/device_context.h"

namespace bootline {

// The DIB's bytes; null when none could be read.  The caller owns it.
using HDIB = std::shared_ptr<const std::string>;
// A logical palette: the colours of a colour table.
using CPalette = std::vector<winport::COLORREF>;

class CDibHelper {
 public:
  // The .bmp file's bytes without the file header; null unless the file
  // starts with "BM" and holds at least the file header.
  static HDIB DibRead(std::string_view windows_path);
  static HDIB DibReadBytes(std::string_view file);
  // Fills `palette` from the colour table; false without colours.
  static bool DibCreatePalette(const HDIB& dib, CPalette& palette);
  // Draws the source rectangle of the DIB (top-down pixel coordinates) into
  // the destination; unscaled when the sizes match, else stretched.  Returns
  // the scan lines drawn, 0 when the DIB cannot be read.
  static int DibPaint(winport::DeviceContext& dc, const winport::RECT& destination, const HDIB& dib,
                      const winport::RECT& source, const CPalette* palette);

  // Offset of the pixel bits from the start of the DIB.
  static std::size_t DibBits(std::string_view dib);
  static std::int32_t DibWidth(std::string_view dib);
  static std::int32_t DibHeight(std::string_view dib);
  static std::uint32_t DibPaletteSize(std::string_view dib);
  static std::uint32_t DibColorCount(std::string_view dib);
};

}  // namespace bootline

#endif  // BOOTLINE_APP_SKIN_DIB_HELPER_H_
