#include "resources.h"

#include <array>
#include <utility>

namespace talkwave {

std::string_view LoadString(winport::UINT id) {
  static constexpr std::array<std::pair<winport::UINT, std::string_view>, 4> kStrings = {{
      {IDS_OFF_AIR, "offair"},
      {IDS_ON_AIR, "vantor radio onair"},
      {IDS_PAUSED, "paused"},
      {IDS_CONNECTED, "vantor radio onair"},
  }};
  for (const auto& [string_id, text] : kStrings) {
    if (string_id == id) return text;
  }
  return {};
}

}  // namespace talkwave
