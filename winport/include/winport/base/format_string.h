// A printf format checked against its arguments when the program is compiled,
// as std::format_string checks a std::format string.
//
// FormatString<Args...> is built only from a string literal, plain ("...") or
// UTF-8 (u8"..."); its constructor runs at compile time and reads every
// conversion: flags, a width and a precision (digits or '*'), a length
// modifier (hh h l ll j z t L) and the conversion (d i o u x X c s p f F e E g
// G a A, or "%%").  Each conversion must meet an argument of its type, with
// signedness free as GCC's -Wformat leaves it: an int or narrower integer for
// none, hh and h, long for l, long long for ll, the platform's intmax_t,
// size_t and ptrdiff_t for j, z and t; double (or float) for the floating
// conversions, long double with L; a char pointer for s, any pointer for p.
// A mismatch, a missing or extra argument, %n, a wide character or a
// positional argument stops the compilation at a call to one of the functions
// in format_check, whose name says what is wrong.  format_check::CheckFor is
// the same check as a constexpr function, for tests.
//
// A UTF-8 format is kept as written; its user (winport::Format) converts it
// to CP949 before printing, as every text of the system is CP949.  The
// conversions themselves are ASCII, so the conversion keeps them as checked.
#ifndef WINPORT_FORMAT_STRING_H_
#define WINPORT_FORMAT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace winport {

namespace format_check {

// Never called at run time: reaching one of these while a format is checked
// makes the compiler stop and name it.
inline void UnknownConversionInFormat() {}
inline void FormatNeedsMoreArguments() {}
inline void FormatGivenTooManyArguments() {}
inline void ArgumentDoesNotMatchItsConversion() {}

// What an argument is, as printf's conversions tell types apart.
enum class Kind : std::uint8_t { kInt, kLong, kLongLong, kDouble, kLongDouble, kCharPointer, kPointer, kOther };

template <typename T>
consteval Kind KindOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_enum_v<U> && std::is_convertible_v<U, int>) {
    return KindOf<std::underlying_type_t<U>>();
  } else if constexpr (std::is_integral_v<U>) {
    // Narrower integers reach printf promoted to int.
    if constexpr (sizeof(U) <= sizeof(int)) return Kind::kInt;
    if constexpr (std::is_same_v<U, long> || std::is_same_v<U, unsigned long>) return Kind::kLong;
    if constexpr (std::is_same_v<U, long long> || std::is_same_v<U, unsigned long long>) return Kind::kLongLong;
    return Kind::kOther;
  } else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
    return Kind::kDouble;
  } else if constexpr (std::is_same_v<U, long double>) {
    return Kind::kLongDouble;
  } else if constexpr (std::is_pointer_v<U>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_same_v<Pointee, char> || std::is_same_v<Pointee, signed char> ||
                  std::is_same_v<Pointee, unsigned char>) {
      return Kind::kCharPointer;
    }
    return Kind::kPointer;
  } else {
    return Kind::kOther;
  }
}

enum class Problem : std::uint8_t { kNone, kUnknownConversion, kNeedsMoreArguments, kTooManyArguments, kMismatch };

// Reads `format` and checks each conversion against `args`, the kinds of the
// `count` arguments in order; the first problem met.
template <typename Char>
constexpr Problem Check(const Char* format, const Kind* args, std::size_t count) {
  std::size_t next = 0;
  const auto is_digit = [](Char c) { return c >= '0' && c <= '9'; };
  for (const Char* p = format; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'') ++p;
    // A width and a precision given as '*' each take an int.
    for (const bool precision : {false, true}) {
      if (precision) {
        if (*p != '.') break;
        ++p;
      }
      if (*p == '*') {
        if (next == count) return Problem::kNeedsMoreArguments;
        if (args[next++] != Kind::kInt) return Problem::kMismatch;
        ++p;
      } else {
        while (is_digit(*p)) ++p;
      }
      if (*p == '$') return Problem::kUnknownConversion;  // positional arguments
    }
    // The length modifier picks the integer the conversion expects.
    Kind integer = Kind::kInt;
    bool modified = true;
    bool long_double = false;
    if (*p == 'h') {
      p += p[1] == 'h' ? 2 : 1;
    } else if (*p == 'l') {
      integer = p[1] == 'l' ? Kind::kLongLong : Kind::kLong;
      p += p[1] == 'l' ? 2 : 1;
    } else if (*p == 'j' || *p == 'z' || *p == 't') {
      integer = *p == 'j' ? KindOf<std::intmax_t>() : *p == 'z' ? KindOf<std::size_t>() : KindOf<std::ptrdiff_t>();
      ++p;
    } else if (*p == 'L') {
      long_double = true;
      ++p;
    } else {
      modified = false;
    }
    Kind wanted;
    switch (*p) {
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        if (long_double) return Problem::kUnknownConversion;
        wanted = integer;
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        wanted = long_double ? Kind::kLongDouble : Kind::kDouble;
        break;
      case 'c':
      case 's':
      case 'p':
        if (modified) return Problem::kUnknownConversion;  // wide characters are not the system's text
        wanted = *p == 'c' ? Kind::kInt : Kind::kCharPointer;
        break;
      default:
        return Problem::kUnknownConversion;  // %n, a '%' at the end, or no conversion at all
    }
    if (next == count) return Problem::kNeedsMoreArguments;
    const Kind given = args[next++];
    const bool any_pointer = *p == 'p' && given == Kind::kPointer;
    if (given != wanted && !any_pointer) return Problem::kMismatch;
  }
  return next == count ? Problem::kNone : Problem::kTooManyArguments;
}

// The problem of a format for arguments of types Args.
template <typename... Args, typename Char>
constexpr Problem CheckFor(const Char* format) {
  constexpr Kind kinds[sizeof...(Args) + 1] = {KindOf<Args>()..., Kind::kOther};
  return Check(format, kinds, sizeof...(Args));
}

}  // namespace format_check

template <typename... Args>
class FormatString {
 public:
  template <std::size_t N>
  consteval FormatString(const char (&format)[N]) : text_(format) {
    Check(format);
  }
  template <std::size_t N>
  consteval FormatString(const char8_t (&format)[N]) : utf8_(format) {
    Check(format);
  }

  // The format as written: a plain one (text(), zero-terminated), or UTF-8
  // (utf8(); text() is then null).
  bool is_utf8() const { return utf8_ != nullptr; }
  const char* text() const { return text_; }
  std::u8string_view utf8() const { return utf8_ ? std::u8string_view(utf8_) : std::u8string_view(); }

 private:
  template <typename Char>
  static consteval void Check(const Char* format) {
    using format_check::Problem;
    switch (format_check::CheckFor<Args...>(format)) {
      case Problem::kNone:
        break;
      case Problem::kUnknownConversion:
        format_check::UnknownConversionInFormat();
        break;
      case Problem::kNeedsMoreArguments:
        format_check::FormatNeedsMoreArguments();
        break;
      case Problem::kTooManyArguments:
        format_check::FormatGivenTooManyArguments();
        break;
      case Problem::kMismatch:
        format_check::ArgumentDoesNotMatchItsConversion();
        break;
    }
  }

  const char* text_ = nullptr;
  const char8_t* utf8_ = nullptr;
};

}  // namespace winport

#endif  // WINPORT_FORMAT_STRING_H_
