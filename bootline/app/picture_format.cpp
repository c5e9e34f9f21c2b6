/*
 * Fills a number picture from its last character leftwards, then puts the sign in the blank before
 * the first visible character.
 */
#include "app/picture_format.h"

#include <cstdint>
#include <cstdlib>

#include "winport/base/text.h"

namespace bootline {

std::string FormatPicture(std::string_view picture, std::string_view number_text) {
  const std::int64_t value = winport::ToInt(number_text);
  const bool negative = value < 0;
  const std::string digits = std::to_string(negative ? -value : value);
  // Without this, the lone digit 0 would land in the last 'Z' instead of leaving the field blank.
  if (value == 0 && picture.find('9') == std::string_view::npos) {
    return std::string(picture.size(), ' ');
  }
  // One blank in front leaves room for the sign of a number that fits.
  std::string out = " " + std::string(picture);
  std::size_t next_digit = digits.size();  // digits are taken from the right
  for (std::size_t i = out.size(); i-- > 1;) {
    const char slot = out[i];
    const bool digits_left = next_digit > 0;
    if (slot == 'Z' || slot == '9') {
      if (digits_left) {
        out[i] = digits[--next_digit];
      } else {
        out[i] = slot == '9' ? '0' : ' ';
      }
    } else if (slot == ',' && !digits_left) {
      const bool blank_right = i + 1 < out.size() && out[i + 1] == ' ';
      // The scan has not reached the left neighbour yet, so it still holds its picture character:
      // "Z,999" with 42 gives "  042".
      const bool z_left = out[i - 1] == 'Z';
      if (blank_right || z_left) out[i] = ' ';
    }
  }
  if (negative) {
    // -42 in "Z,ZZ9" gives "  -42"; with -1234 the sign lands in the extra front blank, which the
    // return cuts off.
    const std::size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) out[first - 1] = '-';
  }
  return out.substr(1);
}

}  // namespace bootline
