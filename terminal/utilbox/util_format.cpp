/*
 * Turns numbers held as text into display text, and also pads texts and shows a message in a
 * label. A number is split into sign, whole digits and fraction digits, then rounded and grouped
 * as characters, so no binary floating point error can creep in. Text without a number comes out
 * empty.
 */
#include <algorithm>
#include <optional>

#include "terminal/utilbox/util.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

// A decimal number as text: sign, digits before and after the point.
struct Decimal {
  bool negative = false;
  // Holds no leading zeros after parsing, so it is empty for a number below 1.
  std::string whole;
  std::string fraction;
};

// Blanks around, a sign, digits, an optional point and digits; anything after
// that is ignored.  Nothing for a text without digits.
std::optional<Decimal> ParseDecimal(std::string_view text) {
  std::string_view rest = winport::TrimView(text);
  Decimal d;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    d.negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  std::size_t i = 0;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') d.whole.push_back(rest[i++]);
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') d.fraction.push_back(rest[i++]);
  }
  if (d.whole.empty() && d.fraction.empty()) return std::nullopt;
  // "007" becomes "7"; for "000" the search finds nothing and the min cuts its result to the
  // length, which erases the whole text.
  d.whole.erase(0, std::min(d.whole.find_first_not_of('0'), d.whole.size()));
  return d;
}

std::string Grouped(std::string digits) {
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one before the 2
    // (six left) and one before the 5 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The number rounded half up to `places` decimals, as plain digits
// ("1234.50"); done on the digits, so 250.105 rounds to 250.11.
std::string Rounded(const Decimal& d, int places) {
  // Must not be negative, since the cast would give a huge size; FormatNumber handles negative
  // decimals itself.
  const auto keep = static_cast<std::size_t>(places);
  std::string fraction = d.fraction;
  // Decided before the resize, which cuts off the digit tested here or fills a short fraction with
  // zeros.
  const bool round_up = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  std::string digits = (d.whole.empty() ? "0" : d.whole) + fraction;
  // Carries from the right: 9.995 at two places starts as 999, turns to 000, gains a leading 1 and
  // reads 10.00. The whole part is therefore measured only after this loop.
  for (std::size_t i = digits.size(); round_up && i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
      if (i == 0) digits.insert(digits.begin(), '1');
    } else {
      ++digits[i];
      break;
    }
  }
  const std::size_t whole_size = digits.size() - keep;
  return keep == 0 ? digits : digits.substr(0, whole_size) + "." + digits.substr(whole_size);
}

}  // namespace

CUtil CUtil::s_InstanceUtil;

void CUtil::DisplayMessage(std::string_view text, int) {
  const winport::HWND label = s_InstanceUtil.m_pMessageLabel.hwnd();
  if (winport::IsWindow(label)) winport::SetWindowText(label, text);
}

std::string CUtil::PadRight(std::string_view text, int width, char fill) {
  return winport::PadRight(text, static_cast<std::size_t>(std::max(width, 0)), fill);
}

// A text already wider than the width is returned uncut, and a negative width counts as 0.
std::string CUtil::PadLeft(std::string_view text, int width, char fill) {
  const auto size = static_cast<std::size_t>(std::max(width, 0));
  return text.size() < size ? std::string(size - text.size(), fill).append(text) : std::string(text);
}

// Gives two decimals without grouping or sign: both 250.105 and -250.105 yield 250.11.
std::string CUtil::FormatPrice(std::string_view raw) {
  const auto d = ParseDecimal(raw);
  return d ? Rounded(*d, 2) : std::string();
}

// Negative decimals keep the fraction as written, so 1234.5 with -1 gives 1,234.5.
std::string CUtil::FormatNumber(std::string_view text, int decimals) {
  const auto d = ParseDecimal(text);
  if (!d) return {};
  const std::string plain = decimals < 0 ? (d->whole.empty() ? "0" : d->whole) +
                                               (d->fraction.empty() ? "" : "." + d->fraction)
                                         : Rounded(*d, decimals);
  const std::size_t point = plain.find('.');
  std::string out = Grouped(plain.substr(0, point));
  if (point != std::string::npos) out += plain.substr(point);
  // Tested after rounding, so -0.001 at two decimals shows 0.00 and not -0.00.
  const bool zero = out.find_first_not_of("0,.") == std::string::npos;
  return d->negative && !zero ? "-" + out : out;
}

std::string CUtil::FormatCurrency(std::string_view text) { return FormatNumber(text, 0); }

}  // namespace terminal
