/*
 * Trims the text, then checks its length, characters and value.
 */
#include "number_text.h"

#include <algorithm>
#include <string>

#include "winport/base/text.h"

namespace tradepilot {

bool IsPositiveWholeNumber(std::string_view text) {
  const std::string digits = winport::Trim(text);
  // Nine digits reach at most 999999999, which fits a 32-bit int, so ToInt cannot overflow.
  if (digits.empty() || digits.size() > 9) return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return winport::ToInt(digits) > 0;
}

}  // namespace tradepilot
