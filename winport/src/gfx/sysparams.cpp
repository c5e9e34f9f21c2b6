/*
 * Keeps a process-wide monitor layout and UI settings, and answers metric, colour and
 * window-placement queries from them and from fixed values. Setters swap in a whole new value and
 * hand back the previous one, so a caller can restore it later. Getters return copies, which do
 * not follow later changes. Centring a window reads the layout through the nearest-work-area
 * lookup, then clamps the position to that area.
 */
#include "winport/gfx/sysparams.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "winport/ui/window.h"

namespace winport {
namespace {

// Guards both the layout and the settings. It is not recursive, so code holding it must read the
// variables directly rather than call the getters.
std::mutex display_mutex;
std::vector<Monitor> monitors{{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}};
UiSettings settings;

// How far `point` lies outside `rect` (0 inside), in the larger direction.
long Distance(const RECT& rect, POINT point) {
  // The right and bottom edges are exclusive, hence the + 1: with right = 1280, x = 1279 gives 0
  // and x = 1280 gives 1.
  const long dx = point.x < rect.left ? rect.left - point.x : point.x >= rect.right ? point.x - rect.right + 1 : 0;
  const long dy = point.y < rect.top ? rect.top - point.y : point.y >= rect.bottom ? point.y - rect.bottom + 1 : 0;
  return std::max(dx, dy);
}

}  // namespace

std::vector<Monitor> GetMonitors() {
  std::lock_guard lock(display_mutex);
  return monitors;
}

std::vector<Monitor> SetMonitors(std::vector<Monitor> layout) {
  std::lock_guard lock(display_mutex);
  return std::exchange(monitors, std::move(layout));
}

RECT WorkAreaNearest(POINT point) {
  std::lock_guard lock(display_mutex);
  // With no monitors, min_element would return end(), which must not be dereferenced.
  if (monitors.empty()) return {};
  // On a tie the earlier monitor wins.
  const auto nearest = std::min_element(monitors.begin(), monitors.end(), [&](const Monitor& a, const Monitor& b) {
    return Distance(a.area, point) < Distance(b.area, point);
  });
  return nearest->work;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return GetMonitors().empty() ? 0 : GetMonitors().front().area.Width();
    case SM_CYSCREEN: return GetMonitors().empty() ? 0 : GetMonitors().front().area.Height();
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    default: return 0;
  }
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    default: return RGB(0, 0, 0);
  }
}

UiSettings GetUiSettings() {
  std::lock_guard lock(display_mutex);
  return settings;
}

UiSettings SetUiSettings(UiSettings replacement) {
  std::lock_guard lock(display_mutex);
  return std::exchange(settings, replacement);
}

const Brush* GetSysColorBrush(int index) {
  // Built once, on the first call; the pointers handed out stay owned by this table.
  static const std::array<Brush, COLOR_INFOBK + 1> brushes = [] {
    std::array<Brush, COLOR_INFOBK + 1> made;
    for (int i = 0; i <= COLOR_INFOBK; ++i) made[static_cast<std::size_t>(i)] = Brush{GetSysColor(i), false};
    return made;
  }();
  return index >= 0 && index <= COLOR_INFOBK ? &brushes[static_cast<std::size_t>(index)] : &brushes[0];
}

BOOL CenterWindow(HWND hwnd, HWND owner) {
  if (!IsWindow(hwnd)) return FALSE;
  const RECT at = GetWindowRect(hwnd);
  // The window's own centre picks the monitor, even when the owner is on another one.
  const RECT work = WorkAreaNearest({at.left + at.Width() / 2, at.top + at.Height() / 2});
  const RECT over = IsWindow(owner) && IsWindowVisible(owner) ? GetWindowRect(owner) : work;
  // Window 400 wide, owner at 1000 and 200 wide: 1000 + (200 - 400) / 2 = 900, then clamped to 880
  // if the work area ends at 1280.
  int left = over.left + (over.Width() - at.Width()) / 2;
  int top = over.top + (over.Height() - at.Height()) / 2;
  // Inside the work area: the right and bottom edges first, so a window
  // larger than the area keeps its top-left corner in view.
  left = std::max(std::min(left, work.right - at.Width()), work.left);
  top = std::max(std::min(top, work.bottom - at.Height()), work.top);
  return SetWindowPos(hwnd, 0, left, top, 0, 0, SWP_NOSIZE);
}

}  // namespace winport
