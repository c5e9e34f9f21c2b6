// The launcher's string resources and LoadResText.
//
// The texts are the launcher's own (CP949).  LoadResText returns a string in
// one shared buffer of 255 characters, as the original did: the next call
// overwrites it, so callers copy the text before calling again.  The buffer
// is per thread, so two threads never overwrite each other's text.
#ifndef BOOTLINE_APP_RES_TEXT_H_
#define BOOTLINE_APP_RES_TEXT_H_

#include "winport/base/types.h"

namespace bootline {

// String resource ids.
inline constexpr winport::UINT IDS_SOCKET_INIT_FAILED = 101;
inline constexpr winport::UINT IDS_CONNECT_FAILED = 105;
inline constexpr winport::UINT IDS_ENTER_USER_ID = 108;
inline constexpr winport::UINT IDS_ENTER_PASSWORD = 110;
inline constexpr winport::UINT IDS_ENTER_ID_AND_PASSWORD = 111;
inline constexpr winport::UINT IDS_MAIN_START_FAILED = 116;
inline constexpr winport::UINT IDS_DOWNLOAD_CANCELLED = 117;
inline constexpr winport::UINT IDS_STARTING_MAIN = 118;
inline constexpr winport::UINT IDS_REGISTERING_FILES = 120;
inline constexpr winport::UINT IDS_CONNECTING = 121;
inline constexpr winport::UINT IDS_EXCHANGE_FAILED = 149;

// The text of string `id` (at most 254 bytes), "" for an unknown id.
const char* LoadResText(winport::UINT id);

}  // namespace bootline

#endif  // BOOTLINE_APP_RES_TEXT_H_
