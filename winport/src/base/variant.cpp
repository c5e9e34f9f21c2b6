/*
 * Converts a Variant to an integer, a double, text or a truth value by testing which alternative
 * it holds. A value that no test matches comes out as 0, empty text or false.
 */
#include "winport/base/variant.h"

#include <cstdio>
#include <cstdlib>

namespace winport {

std::int64_t VariantToInt(const Variant& value) {
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
  if (auto* s = std::get_if<std::string>(&value)) return std::strtoll(s->c_str(), nullptr, 10);
  return 0;
}

double VariantToDouble(const Variant& value) {
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* s = std::get_if<std::string>(&value)) return std::strtod(s->c_str(), nullptr);
  return static_cast<double>(VariantToInt(value));
}

std::string VariantToString(const Variant& value) {
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  if (auto* b = std::get_if<bool>(&value)) return *b ? "1" : "0";
  if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&value)) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", *d);
    return text;
  }
  return {};
}

// Text is false just when empty or "0", so "00" and "false" count as true. The second numeric test
// is for fractions: 0.5 truncates to 0 as an integer but is still true.
bool VariantToBool(const Variant& value) {
  if (auto* s = std::get_if<std::string>(&value)) return !s->empty() && *s != "0";
  return VariantToInt(value) != 0 || VariantToDouble(value) != 0.0;
}

}  // namespace winport
