// Feeds arbitrary bytes to the .bmp reader, as a whole file and as a packed
// DIB.  A picture it accepts must have the size its header promised, within
// the side limit; nothing may be read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "winport/gfx/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const winport::ByteView bytes(data, size);
  const winport::Bitmap picture = winport::DecodeBmp(bytes);
  if (!picture.empty() && (picture.width() > winport::kMaxBitmapSide || picture.height() > winport::kMaxBitmapSide)) {
    std::abort();
  }
  if (const auto layout = winport::ReadPackedDibLayout(bytes)) {
    const winport::Bitmap dib = winport::DecodeDib(bytes, *layout);
    if (dib.width() != layout->width || dib.height() != layout->height) std::abort();
  }
  return 0;
}
