#include "winport/base/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace winport {

namespace {

// Bytes of the character that starts at `pos`: two for a lead byte with a
// byte after it, else one.  Walking with this keeps every cut on a character
// boundary, as the multi-byte string functions of the original platform did.
std::size_t CharLength(std::string_view text, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// A plain loop: the sets are a few bytes, and a library search per byte of
// text would cost more than the comparison.
bool InSet(std::string_view chars, char c) {
  for (char member : chars) {
    if (member == c) return true;
  }
  return false;
}

std::string_view LeftTrimmed(std::string_view text, std::string_view chars) {
  std::size_t i = 0;
  while (i < text.size() && !IsLeadByte(static_cast<unsigned char>(text[i])) &&
         InSet(chars, text[i])) {
    ++i;
  }
  return text.substr(i);
}

std::string_view RightTrimmed(std::string_view text, std::string_view chars) {
  // A text whose last byte is not in the set keeps its end either way: most
  // texts trimmed (account numbers, codes) end so.
  if (text.empty() || !InSet(chars, text.back())) return text;
  // When no byte of the set can be the second byte of a character, the end
  // can be scanned backwards.  Otherwise walk forward, so a trail byte is
  // recognised as part of its character.
  bool backwards = true;
  for (char c : chars) backwards = backwards && !IsTrailByte(static_cast<unsigned char>(c));
  std::size_t end = text.size();
  if (backwards) {
    while (end > 0 && InSet(chars, text[end - 1])) --end;
    return text.substr(0, end);
  }
  end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = CharLength(text, i);
    if (len == 2 || !InSet(chars, text[i])) end = i + len;
    i += len;
  }
  return text.substr(0, end);
}

// `change` applied to each single-byte character; double-byte characters are
// copied as they are.
std::string WithSingleBytes(std::string_view text, char (*change)(char)) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = CharLength(out, i);
    if (len == 1) out[i] = change(out[i]);
    i += len;
  }
  return out;
}

}  // namespace

std::string_view TrimView(std::string_view text, std::string_view chars) {
  return RightTrimmed(LeftTrimmed(text, chars), chars);
}

std::string Trim(std::string_view text, std::string_view chars) {
  return std::string(TrimView(text, chars));
}

std::string TrimLeft(std::string_view text, std::string_view chars) {
  return std::string(LeftTrimmed(text, chars));
}

std::string TrimRight(std::string_view text, std::string_view chars) {
  return std::string(RightTrimmed(text, chars));
}

std::string PadRight(std::string_view text, std::size_t width, char fill) {
  std::string out(text);
  if (out.size() < width) out.resize(width, fill);
  return out;
}

std::size_t FittingLength(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text.size();
  std::size_t keep = 0;
  while (keep < text.size()) {
    const std::size_t len = CharLength(text, keep);
    if (keep + len > width) break;
    keep += len;
  }
  return keep;
}

std::string FixedField(std::string_view text, std::size_t width, char fill) {
  std::string out(text.substr(0, FittingLength(text, width)));
  out.resize(width, fill);
  return out;
}

std::string ZeroFill(std::string_view digits, std::size_t width) {
  if (digits.size() >= width) return std::string(digits);
  const std::size_t sign = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
  std::string out(digits.substr(0, sign));
  out.append(width - digits.size(), '0');
  out.append(digits.substr(sign));
  return out;
}

std::string ZeroFill(std::int64_t value, std::size_t width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return ZeroFill(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), width);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t len = CharLength(a, i);
    if (len == 2) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
    i += len;
  }
  return true;
}

std::string ToUpperAscii(std::string_view text) { return WithSingleBytes(text, AsciiUpper); }

std::string ToLowerAscii(std::string_view text) { return WithSingleBytes(text, AsciiLower); }

std::optional<std::uint64_t> ParseHex(std::string_view digits) {
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

int ToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Accumulate the magnitude up to one past INT_MAX, enough to saturate either way.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) return static_cast<int>(-magnitude);
  return static_cast<int>(std::min<std::int64_t>(magnitude, INT_MAX));
}

double ToDouble(std::string_view text) {
  // Whole numbers of up to 15 digits, what order texts and multipliers hold,
  // are read directly: a double holds them exactly, as strtod gives them.
  constexpr std::size_t kExactDigits = 15;
  if (!text.empty() && text.size() <= kExactDigits &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::int64_t value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return static_cast<double>(value);
  }
  const std::string terminated(text);
  return std::strtod(terminated.c_str(), nullptr);
}

}  // namespace winport
