/*
 * Cuts request text into pieces and tests it for plain ASCII digits.
 */
#include "desk_text.h"

#include <algorithm>

namespace sim {

std::vector<std::string> Split(std::string_view text, char mark) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = text.find(mark);
    // When no mark is left, at is npos and substr takes the rest.
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace sim
