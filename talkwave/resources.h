// The module's resources as the control and its button name them: icons and
// their pictures, cursor, dialog and child-window ids, and the string table
// with the status tooltips.  Pure functions; safe from any thread.
#ifndef TALKWAVE_RESOURCES_H_
#define TALKWAVE_RESOURCES_H_

#include <string_view>

#include "winport/gfx/icon.h"
#include "winport/base/types.h"

namespace talkwave {

inline constexpr winport::UINT IDI_OFF_AIR = 343;
inline constexpr winport::UINT IDI_PAUSED = 346;
inline constexpr winport::UINT IDI_ON_AIR = 348;
inline constexpr winport::UINT IDI_CONNECTED = 350;
inline constexpr winport::UINT IDC_HOVER = 351;
// The board's pointer, 32 x 32.
inline constexpr winport::UINT IDI_BOARD_POINTER = 354;

inline constexpr winport::UINT IDS_OFF_AIR = 353;
inline constexpr winport::UINT IDS_ON_AIR = 354;
inline constexpr winport::UINT IDS_PAUSED = 355;
inline constexpr winport::UINT IDS_CONNECTED = 356;

inline constexpr winport::UINT IDD_BOARD = 101;
inline constexpr winport::UINT kStatusButtonId = 3369;

// The text of a string-table entry; empty for an id the table lacks.
std::string_view LoadString(winport::UINT id);
// The icon of that id (16 x 16 state icons, the 32 x 32 board pointer);
// empty for an id the module lacks.
winport::Icon LoadIcon(winport::UINT id);

}  // namespace talkwave

#endif  // TALKWAVE_RESOURCES_H_
