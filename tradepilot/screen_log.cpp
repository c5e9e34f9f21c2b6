/*
 * Cuts a source path down to the bare name that log lines carry.
 */
#include "screen_log.h"

namespace tradepilot {

std::string SourceName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  // Cuts at the first dot; without one, find gives npos and the whole name stays.
  return std::string(path.substr(0, path.find('.')));
}

}  // namespace tradepilot
