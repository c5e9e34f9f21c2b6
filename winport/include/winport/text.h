// The system's text: code page 949 bytes held in std::string.
//
// The original programs were built for a multi-byte code page, so every width,
// cut, comparison and wire byte counts CP949 bytes, and a Korean syllable is
// two of them.  Source literals are written in UTF-8 and converted with
// cp949(u8"..."); utf8() converts back for diagnostics and file names.  The
// helpers below work on bytes and never split a double-byte character where a
// cut or a case change could do so.
//
// Every function is safe to call from any thread: conversion descriptors and
// the small cache of converted literals are kept per thread.
#ifndef WINPORT_TEXT_H_
#define WINPORT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace winport {

// UTF-8 to CP949.  A character CP949 cannot hold, or a malformed sequence,
// becomes '?'.
std::string cp949(std::u8string_view utf8);
std::string cp949(std::string_view utf8);

// CP949 to UTF-8.  A byte sequence that is not CP949 becomes '?'.
std::string utf8(std::string_view cp949_bytes);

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

// Right-aligned and zero-filled on the left to `width` bytes, as printf's
// "%0*d": a leading sign stays first ("-005"), and longer text is not cut.
std::string ZeroFill(std::int64_t value, std::size_t width);
std::string ZeroFill(std::string_view digits, std::size_t width);

// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ASCII letters compared without case; bytes of double-byte characters must
// match exactly, so a trail byte that looks like a letter is never folded.
bool EqualsNoCase(std::string_view a, std::string_view b);

// ASCII letters to upper case, double-byte characters untouched.
std::string ToUpperAscii(std::string_view text);

// As atoi: leading blanks, an optional sign, then digits up to the first
// non-digit; 0 when there are none.  Out-of-range values saturate.
int ToInt(std::string_view text);

// As atof: the longest leading part that reads as a number; 0 when none.
double ToDouble(std::string_view text);

}  // namespace winport

#endif  // WINPORT_TEXT_H_
