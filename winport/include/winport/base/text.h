// The system's text: code page 949 bytes held in std::string.
//
// The original programs were built for a multi-byte code page, so every width,
// cut, comparison and wire byte counts CP949 bytes, and a Korean syllable is
// two of them.  Source literals are written in UTF-8 and converted with
// cp949(u8"..."); utf8() converts back for diagnostics and file names.  The
// helpers below work on bytes and never split a double-byte character where a
// cut or a case change could do so.  They are the system's only case folding
// and hex digit reading: components call them rather than keep their own.
// Formats are checked against their arguments when compiled
// (winport/base/format_string.h); fixed-width fields of byte records are put and
// got with winport/base/bytes.h.
//
// Every function is safe to call from any thread: the conversion descriptors
// are kept per thread.
#ifndef WINPORT_TEXT_H_
#define WINPORT_TEXT_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "winport/base/format_string.h"

namespace winport {

// UTF-8 to CP949.  A character CP949 cannot hold, or a malformed sequence,
// becomes '?'.
std::string cp949(std::u8string_view utf8);
std::string cp949(std::string_view utf8);

// CP949 to UTF-8.  A byte sequence that is not CP949 becomes '?'.
std::string utf8(std::string_view cp949_bytes);

// Windows-1252 (Western) bytes to CP949, for texts that arrive in that code
// page.  A character CP949 cannot hold becomes '?'.
std::string cp949_from_cp1252(std::string_view cp1252_bytes);

// True for a byte that starts a CP949 double-byte character.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Bytes the default trims remove: space, tab, carriage return, line feed.
inline constexpr std::string_view kBlanks = " \t\r\n";

// Remove the given single-byte characters from the ends.  A trail byte of a
// double-byte character is never removed, whatever `chars` holds.
std::string Trim(std::string_view text, std::string_view chars = kBlanks);
// As Trim, for parsers that keep views: the result points into `text`.
std::string_view TrimView(std::string_view text, std::string_view chars = kBlanks);
std::string TrimLeft(std::string_view text, std::string_view chars = kBlanks);
std::string TrimRight(std::string_view text, std::string_view chars = kBlanks);

// Pads with `fill` up to `width` bytes; longer text is returned whole.
std::string PadRight(std::string_view text, std::size_t width, char fill = ' ');

// Exactly `width` bytes: the text left-aligned, padded with `fill`, or cut.  A
// cut that would keep only the first byte of a double-byte character replaces
// that byte with `fill`.
std::string FixedField(std::string_view text, std::size_t width, char fill = ' ');
// How many bytes of `text` FixedField keeps: all of it when it fits, else the
// whole characters that fit in `width`.
std::size_t FittingLength(std::string_view text, std::size_t width);

// Right-aligned and zero-filled on the left to `width` bytes, as printf's
// "%0*d": a leading sign stays first ("-005"), and longer text is not cut.
std::string ZeroFill(std::int64_t value, std::size_t width);
std::string ZeroFill(std::string_view digits, std::size_t width);

// vsnprintf into a std::string, for the printf-style entry points of the
// terminal's libraries, whose callers pass the format; own code uses Format.
std::string FormatArgs(const char* format, va_list args);
// As FormatArgs, appending to `out`: a caller that formats often keeps one
// string and its room.
void AppendFormatArgs(std::string& out, const char* format, va_list args);

namespace internal {
// A conversion written without vsnprintf: no flags, width or precision, and a
// length ("l", "ll") only on the integer ones.  kOther is any other.
enum class Conversion : std::uint8_t {
  kText,
  kChar,
  kPercent,
  kInt,
  kLong,
  kLongLong,
  kUnsigned,
  kUnsignedLong,
  kUnsignedLongLong,
  kOther,
};
}  // namespace internal

// Makes the tabs and line breaks (CR, LF) of `text` blanks, in place, so it
// stays on one line of a log.
void BlankBreaks(char* text, std::size_t size);

// One argument of a PreparedFormat: a text, or an integer kept with all its
// bits, which its conversion reads as printf would read what was passed.
class FormatArg {
 public:
  // A null text prints as vsnprintf prints it, "(null)".
  FormatArg(const char* text) : text_(text ? text : "(null)"), room_(std::strlen(text_)) {}
  FormatArg(const signed char* text) : FormatArg(reinterpret_cast<const char*>(text)) {}
  FormatArg(const unsigned char* text) : FormatArg(reinterpret_cast<const char*>(text)) {}
  template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  FormatArg(T value) : integer_(static_cast<std::uint64_t>(value)), room_(kIntegerRoom) {}

  const char* text() const { return text_; }
  std::uint64_t integer() const { return integer_; }
  // The bytes its conversion writes at most: a text's length, or the digits
  // and sign of any 64-bit integer.
  std::size_t room() const { return room_; }

 private:
  static constexpr std::size_t kIntegerRoom = 20;

  union {
    const char* text_;
    std::uint64_t integer_;
  };
  std::size_t room_;
};

// A CP949 printf format read once into its literal runs and conversions, for
// a caller that prints it again and again (a log call site): printing reads no
// format.  Only a format whose conversions are all plain (those
// AppendFormatArgs writes without vsnprintf) is read so; one that is not
// plain() is printed from text() with vsnprintf by its caller.  Printed on one
// line, its tabs and line breaks and those of its arguments are blanks, as
// BlankBreaks makes them.
class PreparedFormat {
 public:
  enum class Breaks : std::uint8_t { kKept, kBlanked };

  explicit PreparedFormat(std::string format, Breaks breaks = Breaks::kKept);

  bool plain() const { return plain_; }
  const char* text() const { return text_.c_str(); }
  // For a plain format: the room Print needs for arguments whose room()
  // adds up to `argument_room` (ArgumentRoom), what it prints and a few bytes
  // past that which it may write over.
  std::size_t Room(std::size_t argument_room) const { return literal_bytes_ + kBlock + argument_room; }
  // For a plain format: prints it with `args`, its arguments in order, at
  // `at`, which has the Room they need; the end of the text.
  char* Print(char* at, const FormatArg* args) const;

 private:
  // Literal runs are copied a block at a time, over their end: a run is a few
  // bytes, and a call to memcpy costs more than the copy.
  static constexpr std::size_t kBlock = 16;

  // A literal run of so many bytes, then a conversion of the next argument.
  struct Piece {
    std::uint32_t literal;
    internal::Conversion conversion;
  };

  std::string text_;
  std::string literals_;  // the runs one after another, "%%" as '%', then padding
  std::vector<Piece> pieces_;
  std::uint32_t last_literal_ = 0;  // the run after the last conversion
  std::size_t literal_bytes_ = 0;
  bool plain_ = true;
  Breaks breaks_;
};

// The room of a call's arguments together, added where the call is made.
template <std::size_t N>
std::size_t ArgumentRoom(const FormatArg (&args)[N]) {
  return [&args]<std::size_t... I>(std::index_sequence<I...>) {
    return (std::size_t{0} + ... + args[I].room());
  }(std::make_index_sequence<N>());
}

namespace internal {
// vsnprintf into a std::string; only formats checked by Format reach it.
std::string PrintFormatted(const char* format, ...);
// The CP949 form of a UTF-8 format, converted once per thread.  Only formats
// that FormatString took at compile time reach it, so `literal` has static
// storage and the set of keys is the program's own literals.
const char* Cp949Format(std::u8string_view literal);
}  // namespace internal

// printf into a std::string, the format checked against the arguments when
// the program is compiled (winport/base/format_string.h).  A UTF-8 format
// (u8"...") is converted to CP949 first, so Format(u8"%s 건", name) is CP949.
template <typename... Args>
std::string Format(FormatString<std::type_identity_t<Args>...> format, Args... args) {
  if (format.is_utf8()) return internal::PrintFormatted(internal::Cp949Format(format.utf8()), args...);
  return internal::PrintFormatted(format.text(), args...);
}

// One byte's ASCII letter in the other case; every other byte as it is.  For
// text that may hold double-byte characters use the functions below, which
// leave trail bytes alone.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters compared without case; bytes of double-byte characters must
// match exactly, so a trail byte that looks like a letter is never folded.
bool EqualsNoCase(std::string_view a, std::string_view b);

// ASCII letters to upper or lower case, double-byte characters untouched.
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text of 1 to 16 hexadecimal digits as a number; nothing for an empty or
// longer text or one that holds anything else (no sign, no "0x").
std::optional<std::uint64_t> ParseHex(std::string_view digits);

// As atoi: leading blanks, an optional sign, then digits up to the first
// non-digit; 0 when there are none.  Out-of-range values saturate.
int ToInt(std::string_view text);

// As atof: the longest leading part that reads as a number; 0 when none.
double ToDouble(std::string_view text);

}  // namespace winport

#endif  // WINPORT_TEXT_H_
