// Checks of numbers the user types into the screen's pages.
#ifndef TRADEPILOT_NUMBER_TEXT_H_
#define TRADEPILOT_NUMBER_TEXT_H_

#include <string_view>

namespace tradepilot {

// True for a whole number above 0 written in digits only (blanks around
// allowed) that fits an int: a multiplier, a number of months.
bool IsPositiveWholeNumber(std::string_view text);

}  // namespace tradepilot

#endif  // TRADEPILOT_NUMBER_TEXT_H_
