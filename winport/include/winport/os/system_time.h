// Coordinated universal time on winport's clock.
//
// The clock keeps local time (clock.h); UTC is that time less the local
// zone's offset.  The offset is the host's current one unless a caller
// settles it, as a test does to pin the zone of a manual clock.  Safe to call
// from any thread.
#ifndef WINPORT_SYSTEM_TIME_H_
#define WINPORT_SYSTEM_TIME_H_

#include <optional>

#include "winport/base/types.h"

namespace winport {

// Minutes east of UTC that local time runs ahead; nullopt goes back to the
// host's zone.
void SetUtcOffsetMinutes(std::optional<int> minutes_east);
int GetUtcOffsetMinutes();

// The current UTC time, as the original platform's GetSystemTime.
SYSTEMTIME GetSystemTime();

}  // namespace winport

#endif  // WINPORT_SYSTEM_TIME_H_
