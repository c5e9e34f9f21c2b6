/*
 * Gives each live window a one-byte id that stays the same on later calls, forgetting destroyed
 * windows first; a null window gets a new id every time.
 */
#include <map>
#include <mutex>

#include "terminal/linkboard/linkboard.h"
#include "winport/ui/window.h"

namespace terminal {

winport::BYTE VQLink_GetNewMajorID(winport::HWND window) {
  static std::mutex mutex;
  static std::map<winport::HWND, winport::BYTE> ids;
  static winport::BYTE last = 0;
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(ids, [](const auto& entry) { return !winport::IsWindow(entry.first); });
  if (window != 0) {
    auto it = ids.find(window);
    if (it != ids.end()) return it->second;
  }
  // 255 is followed by 1, never 0.
  last = static_cast<winport::BYTE>(last == 255 ? 1 : last + 1);
  if (window != 0 && winport::IsWindow(window)) ids[window] = last;
  return last;
}

}  // namespace terminal
