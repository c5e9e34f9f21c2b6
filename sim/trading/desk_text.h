// How the simulated desks read the lists of a request's body.
#ifndef SIM_TRADING_DESK_TEXT_H_
#define SIM_TRADING_DESK_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The pieces of `text` between `mark`s (the text before the first mark
// first): one more piece than there are marks, empty ones included.
std::vector<std::string> Split(std::string_view text, char mark);

// Whether `text` is one or more digits.
bool AllDigits(std::string_view text);

}  // namespace sim

#endif  // SIM_TRADING_DESK_TEXT_H_
