#include "bootline/tradestation_check.h"

#include "winport/os/registry.h"

namespace bootline {

int IsTradeStationInstalled() {
  // TradeStation keeps its settings for each user under this key; the local
  // machine's copy says nothing about the user who runs us.
  winport::HKEY key = nullptr;
  if (winport::RegOpenKeyEx(winport::HKEY_CURRENT_USER, "Software\\Omega Research\\Common", 0,
                            winport::KEY_ALL_ACCESS, &key) != winport::ERROR_SUCCESS) {
    return 0;
  }
  winport::RegCloseKey(key);
  return 1;
}

}  // namespace bootline
