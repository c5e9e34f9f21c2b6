// Board pictures: JPEG bytes decoded into a bitmap with libjpeg.
//
// What cannot be decoded gives an empty bitmap: corrupt or cut data, a
// picture of more than kMaxPicturePixels pixels (checked from the header
// before any pixel is allocated).  libjpeg's errors come back here, never
// end the host, and its warnings are not printed.  Pure function: any thread.
#ifndef TALKWAVE_JPEG_PICTURE_H_
#define TALKWAVE_JPEG_PICTURE_H_

#include "winport/gfx/bitmap.h"
#include "winport/base/bytes.h"

namespace talkwave {

// Far more than the board's view shows (2048 x 2048); decoding allocates
// 4 bytes a pixel.
inline constexpr long kMaxPicturePixels = 4L * 1024 * 1024;

winport::Bitmap DecodeJpeg(winport::ByteView jpeg);

}  // namespace talkwave

#endif  // TALKWAVE_JPEG_PICTURE_H_
