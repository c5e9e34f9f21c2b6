// A value of an automation property, method argument or control event.
#ifndef WINPORT_VARIANT_H_
#define WINPORT_VARIANT_H_

#include <cstdint>
#include <string>
#include <variant>

namespace winport {

using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

// Conversions as an automation caller expects them: numbers from text are
// parsed leniently (leading number, else 0), text from numbers is printed.
std::int64_t VariantToInt(const Variant& value);
double VariantToDouble(const Variant& value);
std::string VariantToString(const Variant& value);
bool VariantToBool(const Variant& value);

}  // namespace winport

#endif  // WINPORT_VARIANT_H_
