// The display the windows are on: its monitors and work areas, the system's
// metrics and colours, and the user's interface settings.
//
// Headless, the display is a model: one 1280 × 1024 monitor whose work area
// leaves a 40-pixel task bar at the bottom, the metrics and colours of a
// classic 96-dpi desktop.  Tests set their own layout and settings and put the
// old ones back (each setter returns what it replaces).  Safe from any thread.
#ifndef WINPORT_DISPLAY_H_
#define WINPORT_DISPLAY_H_

#include <vector>

#include "winport/gfx/bitmap.h"
#include "winport/gfx/device_context.h"
#include "winport/base/types.h"

namespace winport {

struct Monitor {
  RECT area;
  RECT work;  // the area without task bars
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

std::vector<Monitor> GetMonitors();
std::vector<Monitor> SetMonitors(std::vector<Monitor> monitors);
// The work area of the monitor that holds `point`, or of the nearest one.
RECT WorkAreaNearest(POINT point);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
// 0 for an index the model does not know.
int GetSystemMetrics(int index);

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
COLORREF GetSysColor(int index);
// A solid brush of the colour, alive for the whole process.
const Brush* GetSysColorBrush(int index);

// Centres a top-level window over `owner` when it is a visible window, else
// over the work area of the window's monitor, then moves it inside that work
// area as far as it fits.  Its size is kept.  FALSE when it is no window.
BOOL CenterWindow(HWND hwnd, HWND owner = 0);

// The settings SystemParametersInfo reads.
struct UiSettings {
  int mouse_hover_width = 4;     // SPI_GETMOUSEHOVERWIDTH
  bool tooltip_animation = true; // SPI_GETTOOLTIPANIMATION
  bool tooltip_fade = true;      // SPI_GETTOOLTIPFADE
};
UiSettings GetUiSettings();
UiSettings SetUiSettings(UiSettings settings);

}  // namespace winport

#endif  // WINPORT_DISPLAY_H_
