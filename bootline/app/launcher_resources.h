// The launcher's own icon and cursor resources.
//
// The icon (resource 152) is the big and small icon of the login window and
// what it shows while minimised; the hand cursor (resource 187) shows over a
// window's centre-banner click area.  Pure; any thread.
#ifndef BOOTLINE_APP_LAUNCHER_RESOURCES_H_
#define BOOTLINE_APP_LAUNCHER_RESOURCES_H_

#include "winport/gfx/icon.h"
#include "winport/base/types.h"

namespace bootline {

inline constexpr winport::UINT IDI_LAUNCHER = 152;
inline constexpr winport::UINT IDC_LAUNCHER_HAND = 187;

// Icon 152 drawn at size × size pixels (16 and 32 are the small and big
// icon); empty for a size below 8.
winport::Icon LoadLauncherIcon(int size);

}  // namespace bootline

#endif  // BOOTLINE_APP_LAUNCHER_RESOURCES_H_
