/*
 * Checks the text helpers: conversion between UTF-8 and CP949, trimming and padding, number
 * parsing, and printf-style formatting. Much of it turns on CP949 being a double-byte code page
 * whose second byte can equal an ASCII letter, so code that goes byte by byte would cut or change
 * half a character. The formatting tests take the C library as their measure: the same format and
 * arguments go through both, and the results must match byte for byte. PreparedFormat takes its
 * format apart once and prints into a buffer the caller sizes with Room.
 */
#include "winport/base/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace winport {
namespace {

// CP949 bytes written out by hand from the code page's table.
const std::string kJeonSongJung = "\xC0\xFC\xBC\xDB\xC1\xDF";  // 전송중
const std::string kGa = "\xB0\xA1";                           // 가
// Extended (UHC) characters whose second byte is an ASCII letter.
const std::string kTtom = "\x8C\x63";  // 똠: 'c' as trail byte
const std::string kGak = "\x81\x41";   // 갂: 'A' as trail byte

TEST(TextTest, ConvertsBetweenUtf8AndCp949ByteExactly) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp949;
  };
  const std::vector<Case> cases = {
      {"korean", "전송중", kJeonSongJung},
      {"ascii", "Order 15000", "Order 15000"},
      {"mixed", "A가b", "A" + kGa + "b"},
      {"extended syllables", "똠갂", kTtom + kGak},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The string_view overload takes UTF-8 held in plain chars; the u8 literal further down goes
    // through the char8_t overload and must give the same bytes.
    EXPECT_EQ(cp949(std::string_view(c.utf8)), c.cp949);
    EXPECT_EQ(utf8(c.cp949), c.utf8);
  }
  EXPECT_EQ(cp949(u8"전송중"), kJeonSongJung);
}

// Each piece of bad input becomes a single '?', and the text after it is kept. The incomplete
// sequence EC A0 gives one '?', not two, and so does the unassigned pair C9 A1.
TEST(TextTest, SubstitutesWhatCannotBeConverted) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // Literals such as "a\x80" "b" are split because a hex escape takes in each hex digit that
  // follows; unsplit, the 'b' would become part of the escape.
  const std::vector<Case> to_cp949 = {
      {"character outside CP949", "a\xF0\x9F\x98\x80" "b", "a?b"},
      {"stray continuation byte", "a\x80" "b", "a?b"},
      {"invalid byte", "\xFF" "가", "?" + kGa},
      {"sequence cut at the end", "가\xEC\xA0", kGa + "?"},
  };
  for (const Case& c : to_cp949) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp949(std::string_view(c.input)), c.expected);
  }
  const std::vector<Case> to_utf8 = {
      {"unassigned double-byte character", "\xC9\xA1" "A", "?A"},
      {"byte that never starts a character", "\x80" "A", "?A"},
      {"lead byte at the end", "A\xB0", "A?"},
  };
  for (const Case& c : to_utf8) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8(c.input), c.expected);
  }
}

TEST(TextTest, ConvertsWindows1252ToCp949) {
  // The degree sign is in both code pages; 0x81 is unassigned in
  // Windows-1252.
  EXPECT_EQ(cp949_from_cp1252("20\xB0" "C"), cp949(u8"20°C"));
  EXPECT_EQ(cp949_from_cp1252("a\x81" "b"), "a?b");
  EXPECT_EQ(cp949_from_cp1252("Plain"), "Plain");
}

// Tests both edges of the range 0x81 to 0xFE. 0x80 and 0xFF lie just outside and do not start a
// pair.
TEST(TextTest, IsLeadByteCoversTheCodePagesLeadRange) {
  EXPECT_FALSE(IsLeadByte('A'));
  EXPECT_FALSE(IsLeadByte(0x80));
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_TRUE(IsLeadByte(0xFE));
  EXPECT_FALSE(IsLeadByte(0xFF));
}

// A trail byte that equals a character of the set must stay. In "c", 8C 63, "c" the last byte
// goes, but 63 belongs to 8C; a trim from the right that looked at single bytes would take it as
// 'c' and leave half a character.
TEST(TextTest, TrimsBlanksAndChosenCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string chars;
    std::string left, right, both;
  };
  const std::string blanks(kBlanks);
  const std::vector<Case> cases = {
      {"blanks at both ends", " \t a b \r\n", blanks, "a b \r\n", " \t a b", "a b"},
      {"only blanks", " \r\n\t", blanks, "", "", ""},
      {"empty", "", blanks, "", "", ""},
      {"korean inside", "  " + kJeonSongJung + " ", blanks, kJeonSongJung + " ",
       "  " + kJeonSongJung, kJeonSongJung},
      {"zeros", "0012300", "0", "12300", "00123", "123"},
      {"trail byte that is in the set", "c" + kTtom + "c", "c", kTtom + "c", "c" + kTtom, kTtom},
      {"trail byte A", "A" + kGak, "A", kGak, "A" + kGak, kGak},
      {"trail byte in the set, none at the end", "c" + kTtom + "x", "c", kTtom + "x", "c" + kTtom + "x", kTtom + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrimLeft(c.text, c.chars), c.left);
    EXPECT_EQ(TrimRight(c.text, c.chars), c.right);
    EXPECT_EQ(Trim(c.text, c.chars), c.both);
    // The view must cover the same characters as the string that Trim returns.
    EXPECT_EQ(TrimView(c.text, c.chars), c.both);
  }
}

// The width is a minimum, so a longer text comes back unchanged; FixedField is the one that cuts.
TEST(TextTest, PadRightPadsButNeverCuts) {
  EXPECT_EQ(PadRight("ab", 5), "ab   ");
  EXPECT_EQ(PadRight("ab", 4, '*'), "ab**");
  EXPECT_EQ(PadRight("ab", 2), "ab");
  EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
  EXPECT_EQ(PadRight("", 0), "");
}

// The result has exactly the asked number of bytes. If the cut would split a character, the
// character goes and the fill takes its place: three Korean characters are 6 bytes, so width 5
// keeps two of them and adds one fill byte, and width 1 keeps none.
TEST(TextTest, FixedFieldIsExactlyWidthAndNeverKeepsHalfACharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    char fill;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"padded", "abc", 5, ' ', "abc  "},
      {"exact width", "abc", 3, ' ', "abc"},
      {"cut", "abcdef", 3, ' ', "abc"},
      {"width zero", "abc", 0, ' ', ""},
      {"empty text", "", 2, '0', "00"},
      {"korean exact", kJeonSongJung, 6, ' ', kJeonSongJung},
      {"cut between characters", kJeonSongJung, 4, ' ', kJeonSongJung.substr(0, 4)},
      {"cut through a character", kJeonSongJung, 5, ' ', kJeonSongJung.substr(0, 4) + " "},
      {"cut through the first character", kJeonSongJung, 1, '*', "*"},
      {"half replaced by the fill", "a" + kGa, 2, '0', "a0"},
      {"trail byte that looks like ascii", kTtom + "x", 1, ' ', " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FixedField(c.text, c.width, c.fill), c.expected);
  }
}

// The sign counts towards the width and stays in front of the zeros, so -42 in 5 is "-0042". A
// number wider than the field is kept whole.
TEST(TextTest, ZeroFillMatchesPrintfZeroPadding) {
  struct Case {
    std::int64_t value;
    std::size_t width;
    const char* expected;
  };
  // INT64_MIN is among the cases because its magnitude does not fit in an int64, so simply
  // negating the value would overflow.
  const Case cases[] = {
      {42, 5, "00042"}, {-42, 5, "-0042"}, {-5, 2, "-5"}, {123456, 3, "123456"},
      {0, 0, "0"},      {0, 3, "000"},     {7, 1, "7"},   {INT64_MIN, 1, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ZeroFill(c.value, c.width), c.expected);
    // A '*' width is read as an int and %lld as a long long, so both are cast to exactly these
    // types.
    EXPECT_EQ(ZeroFill(c.value, c.width),
              Format("%0*lld", static_cast<int>(c.width), static_cast<long long>(c.value)));
  }
  // The text overload moves a leading sign in front of the zeros too, and treats an empty text as
  // nothing but fill.
  EXPECT_EQ(ZeroFill("42", 5), "00042");
  EXPECT_EQ(ZeroFill("-7", 4), "-007");
  EXPECT_EQ(ZeroFill("+1", 3), "+01");
  EXPECT_EQ(ZeroFill("12345", 3), "12345");
  EXPECT_EQ(ZeroFill("", 3), "000");
}

TEST(TextTest, FormatWritesWholeTextOfAnyLength) {
  EXPECT_EQ(Format("%s-%05d", "ab", 42), "ab-00042");
  EXPECT_EQ(Format("%s", ""), "");
  // Around the buffer a text is first printed into (512 bytes), and far past it.
  for (const std::size_t length : {509u, 510u, 511u, 512u, 5000u}) {
    SCOPED_TRACE(length);
    // The brackets add two characters and the terminator one: 509 needs exactly 512 bytes and
    // still fits, 510 is the first length that does not.
    const std::string long_text(length, 'x');
    EXPECT_EQ(Format("[%s]", long_text.c_str()), "[" + long_text + "]");
  }
  // Counts bytes, not characters: three syllables of two bytes each.
  EXPECT_EQ(Format("%s", kJeonSongJung.c_str()).size(), 6u);
}

// FormatArgs and the C library's vsnprintf on the same format and arguments.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
// FormatArgs takes a va_list, which only a variadic function can make, hence this wrapper. The
// format attribute lets the compiler check the calls in the tests.
std::string Printed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatArgs(format, args);
  va_end(args);
  return out;
}

std::string Reference(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The string is built from the returned length, so a NUL printed by %c stays in it. vsnprintf
// reports the full length even when it had to cut, so the texts compared here must stay shorter
// than the 8192 bytes.
std::string Reference(const char* format, ...) {
  std::vector<char> buffer(8192);
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// Expands its arguments twice, once for each printer, so they must have no side effects.
#define EXPECT_PRINTS_AS_LIBC(format, ...) EXPECT_EQ(Printed(format, __VA_ARGS__), Reference(format, __VA_ARGS__))

// Plain conversions are written without vsnprintf; each must match it byte
// for byte, and anything else must still reach it.
TEST(TextTest, FormatArgsPrintsAsTheCLibrary) {
  const char* volatile null_text = nullptr;  // volatile: the compiler may not see it is null
  const std::string long_text(3000, 'y');
  EXPECT_PRINTS_AS_LIBC("%s", "");
  EXPECT_PRINTS_AS_LIBC("a%sb%sc", kGa.c_str(), long_text.c_str());
  // The C standard leaves a null %s undefined, so the test asks only for whatever the library
  // prints.
  EXPECT_PRINTS_AS_LIBC("[%s]", null_text);
  // INT_MIN has no positive counterpart in int, which matters to code that prints digits by
  // itself.
  EXPECT_PRINTS_AS_LIBC("%d %i %d %d", 0, -1, INT_MIN, INT_MAX);
  EXPECT_PRINTS_AS_LIBC("%u %u", 0u, UINT_MAX);
  EXPECT_PRINTS_AS_LIBC("%ld %ld %lu", LONG_MIN, LONG_MAX, ULONG_MAX);
  EXPECT_PRINTS_AS_LIBC("%lld %llu %lli", LLONG_MIN, ULLONG_MAX, -5LL);
  EXPECT_PRINTS_AS_LIBC("%c%c%c", 'x', 0xB0, 0);  // a byte above 0x7F, and a NUL kept in the text
  EXPECT_PRINTS_AS_LIBC("100%% %s%%", "done");
  EXPECT_PRINTS_AS_LIBC("no conversions%s", "");
  // Flags, widths, precisions and other conversions go to vsnprintf.
  EXPECT_PRINTS_AS_LIBC("%5d|%-5s|%05ld|%.2s", 42, "ab", 7L, "abc");
  EXPECT_PRINTS_AS_LIBC("%x %X %o %p", 255u, 255u, 8u, static_cast<void*>(nullptr));
  EXPECT_PRINTS_AS_LIBC("%.0f %.2f %hd %zu", 2.5, 1.005, static_cast<short>(-3), std::size_t{9});
  // The change to vsnprintf comes after one argument has been used up. A va_list cannot be
  // rewound, so this shows whether "plain" is printed exactly once and the double is still found.
  EXPECT_PRINTS_AS_LIBC("%s then %5.1f", "plain", 3.14159);
  // Plain text longer than the stack buffer before a conversion vsnprintf must write.
  EXPECT_PRINTS_AS_LIBC("%s%d then %lc", long_text.c_str(), 5, static_cast<wint_t>('w'));
}

// What a caller already holds stays, whichever way the rest is printed.
std::string Appended(std::string out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Takes the string by value and lets AppendFormatArgs add to it in place, so the result shows both
// the old and the new text.
std::string Appended(std::string out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatArgs(out, format, args);
  va_end(args);
  return out;
}

TEST(TextTest, AppendFormatArgsKeepsWhatTheStringHeld) {
  const std::string long_text(3000, 'y');
  EXPECT_EQ(Appended("held|", "%s %d", "a", 1), "held|a 1");
  // 2.5 in width 5 gets two blanks in front; the third one comes from the format itself. The long
  // text makes the string grow while it still has to keep "held|".
  EXPECT_EQ(Appended("held|", "%s %5.1f", long_text.c_str(), 2.5), "held|" + long_text + "   2.5");
  EXPECT_EQ(Appended("held|", "%s", ""), "held|");
}

// A prepared format printed in a buffer of exactly the room it asks for, so
// that the sanitized build catches a write past it.
template <typename... Args>
std::string PrintedPrepared(const PreparedFormat& format, Args... args) {
  // C++ has no arrays of length zero, so a format without arguments needs a branch that passes a
  // null list.
  if constexpr (sizeof...(Args) == 0) {
    std::vector<char> room(format.Room(0));
    return std::string(room.data(), format.Print(room.data(), nullptr));
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    // The room depends on the arguments as well as on the format, so it is worked out anew for
    // each list.
    std::vector<char> room(format.Room(ArgumentRoom(list)));
    // The length comes from Print, not from the size of the buffer, so the room may be larger than
    // the text. No terminator is relied on.
    return std::string(room.data(), format.Print(room.data(), list));
  }
}

// __VA_OPT__ puts in the comma only if there are arguments, so a format without any compiles too.
// As above, the arguments are expanded twice.
#define EXPECT_PREPARED_AS_LIBC(format, ...)                                          \
  EXPECT_EQ(PrintedPrepared(PreparedFormat(format) __VA_OPT__(, ) __VA_ARGS__),      \
            Reference(format __VA_OPT__(, ) __VA_ARGS__))

// Runs and texts are copied a block or a word at a time: each length around
// those sizes must come out whole, and nothing else as vsnprintf prints it.
TEST(TextTest, APreparedFormatPrintsAsTheCLibrary) {
  const char* volatile null_text = nullptr;
  const std::string long_text(3000, 'y');
  EXPECT_PREPARED_AS_LIBC("%s", "");
  EXPECT_PREPARED_AS_LIBC("[%s]", null_text);
  EXPECT_PREPARED_AS_LIBC("a%sb%sc", kGa.c_str(), long_text.c_str());
  EXPECT_PREPARED_AS_LIBC("%d %i %d %d", 0, -1, INT_MIN, INT_MAX);
  // The conversion decides how the value is read, not the argument's own type: the int -1 under %u
  // must print as UINT_MAX.
  EXPECT_PREPARED_AS_LIBC("%u %u %u", 0u, UINT_MAX, -1);
  EXPECT_PREPARED_AS_LIBC("%ld %ld %lu %ld", LONG_MIN, LONG_MAX, ULONG_MAX, -42L);
  EXPECT_PREPARED_AS_LIBC("%lld %llu %lli", LLONG_MIN, ULLONG_MAX, -5LL);
  EXPECT_PREPARED_AS_LIBC("%c%c%c", 'x', 0xB0, 0);
  EXPECT_PREPARED_AS_LIBC("100%% %s%%", "done");
  // Each "%%" gives one percent sign, so the 'd' after the second pair is plain text and takes no
  // argument. The result is "%%d%".
  EXPECT_PREPARED_AS_LIBC("%%%%d%%");
  EXPECT_EQ(PrintedPrepared(PreparedFormat("")), "");
  const std::string korean = cp949(u8"주문 전송 계좌:[%s] 수량:[%d] 번호:[%ld] 끝");
  EXPECT_PREPARED_AS_LIBC(korean.c_str(), "00712345", -3, -7L);
  for (std::size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const std::string run(length, 'r');
    const std::string text(length, 't');
    // The leading run moves the place where the text starts, and the trailing one shows whether
    // the text ended exactly where it should.
    EXPECT_PREPARED_AS_LIBC((run + "%s" + run).c_str(), text.c_str());
    EXPECT_PREPARED_AS_LIBC((run + "%d").c_str(), static_cast<int>(length));
  }
}

// One conversion outside the plain set makes the whole format not plain, even after plain ones, as
// in "a %s then %5d". Flags, widths and length modifiers other than l and ll rule it out, and so
// does a lone '%' at the end.
TEST(TextTest, APreparedFormatIsPlainOnlyForConversionsItPrintsItself) {
  struct Case {
    const char* format;
    bool plain;
  };
  const Case cases[] = {
      {"%s %c %d %i %u %ld %lu %lld %llu %%", true},
      {"no conversions", true},
      {"%05d", false},
      {"%-5s", false},
      {"%.2f", false},
      {"%x", false},
      {"%hd", false},
      {"%zu", false},
      {"%ls", false},
      {"%lc", false},
      {"%p", false},
      {"a %s then %5d", false},
      {"ends in %", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(PreparedFormat(c.format).plain(), c.plain);
  }
}

// On one line, tabs and line breaks become blanks wherever they come from:
// the format's runs, and texts of each length the copy treats apart.
TEST(TextTest, APreparedFormatOnOneLineBlanksEveryBreak) {
  // Each break character becomes one blank, so "\r\n" gives two and the length of the text does
  // not change.
  const PreparedFormat format("a\tb\r\n[%s][%c][%c]%d", PreparedFormat::Breaks::kBlanked);
  for (const std::string text : {"\n", "ab\t", "\tbcdefg", "0123456\r", "\n123456789abcdef", "0123456789abcdef\t",
                                 "0123456789\tabcdef0123456789abcdef\r\n"}) {
    SCOPED_TRACE(text.size());
    std::string blank = text;
    for (char& c : blank) c = c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    // The tab passed to %c must be blanked as well, while the 'x' next to it stays.
    EXPECT_EQ(PrintedPrepared(format, text.c_str(), '\t', 'x', -1), "a b  [" + blank + "][ ][x]-1");
  }
  // With kKept the same characters pass through unchanged, both from the format and from the
  // argument.
  EXPECT_EQ(PrintedPrepared(PreparedFormat("\t%s", PreparedFormat::Breaks::kKept), "\n"), "\t\n");
}

TEST(TextTest, Utf8FormatsPrintCp949) {
  // Only the format is converted from UTF-8. A %s argument is copied as it is, so it has to be in
  // CP949 already, like kGa here.
  EXPECT_EQ(Format(u8"전송중 %d건, %s", 3, kGa.c_str()), kJeonSongJung + " 3" + cp949(u8"건") + ", " + kGa);
  EXPECT_EQ(Format(u8"가"), kGa);
  // 1.005 has no exact binary form and is stored slightly below that value, so two decimals give
  // 1.00 and not 1.01.
  EXPECT_EQ(Format("%.*f|%-4s|%+03d|%%", 2, 1.005, "ab", 7), "1.00|ab  |+07|%");
}

// CheckFor compares a format with a list of types and prints nothing. Types narrower than int
// count as int, as they do when passed through "...". Signedness is ignored but the length is not,
// so long long does not match %ld even where both are 64 bits wide. A '*' uses up an int of its
// own before the value it belongs to.
TEST(TextTest, FormatsAreCheckedAgainstTheirArgumentTypes) {
  using format_check::CheckFor;
  using format_check::Problem;
  struct Case {
    const char* name;
    Problem found;
    Problem expected;
  };
  const Case cases[] = {
      {"int", CheckFor<int>("%05d"), Problem::kNone},
      {"narrow integers promote", CheckFor<char, short, bool, std::uint8_t>("%c%hd%d%u"), Problem::kNone},
      {"signedness is free", CheckFor<int, unsigned>("%u %x"), Problem::kNone},
      {"long", CheckFor<long, unsigned long>("%ld %lX"), Problem::kNone},
      {"long long", CheckFor<long long>("%lld"), Problem::kNone},
      {"size_t, intmax_t, ptrdiff_t", CheckFor<std::size_t, std::uintmax_t, std::ptrdiff_t>("%zu %jx %td"),
       Problem::kNone},
      {"double and float", CheckFor<double, float>("%.2f %g"), Problem::kNone},
      {"long double", CheckFor<long double>("%Lf"), Problem::kNone},
      {"texts", CheckFor<const char*, char*>("%s %-10s"), Problem::kNone},
      {"pointers", CheckFor<const void*, int*, const char*>("%p %p %p"), Problem::kNone},
      {"star width and precision", CheckFor<int, int, double>("%*.*f"), Problem::kNone},
      {"percent sign", CheckFor<>("100%%"), Problem::kNone},
      {"utf-8", CheckFor<int>(u8"갯수 %d"), Problem::kNone},
      {"long for %d", CheckFor<long>("%d"), Problem::kMismatch},
      {"int for %ld", CheckFor<int>("%ld"), Problem::kMismatch},
      {"long long for %ld", CheckFor<long long>("%ld"), Problem::kMismatch},
      {"size_t for %u", CheckFor<std::size_t>("%u"), Problem::kMismatch},
      {"double for %d", CheckFor<double>("%d"), Problem::kMismatch},
      {"int for %f", CheckFor<int>("%f"), Problem::kMismatch},
      {"double for %Lf", CheckFor<double>("%Lf"), Problem::kMismatch},
      {"int for %s", CheckFor<int>("%s"), Problem::kMismatch},
      {"pointer for %s", CheckFor<const int*>("%s"), Problem::kMismatch},
      {"int for %p", CheckFor<int>("%p"), Problem::kMismatch},
      {"long for a star width", CheckFor<long, int>("%*d"), Problem::kMismatch},
      {"missing argument", CheckFor<int>("%d %d"), Problem::kNeedsMoreArguments},
      {"missing star", CheckFor<>("%*d"), Problem::kNeedsMoreArguments},
      {"extra argument", CheckFor<int, int>("%d"), Problem::kTooManyArguments},
      {"no conversion at all", CheckFor<int>("100"), Problem::kTooManyArguments},
      {"%n", CheckFor<int*>("%n"), Problem::kUnknownConversion},
      {"wide text", CheckFor<const wchar_t*>("%ls"), Problem::kUnknownConversion},
      {"positional", CheckFor<int>("%1$d"), Problem::kUnknownConversion},
      {"percent at the end", CheckFor<>("100%"), Problem::kUnknownConversion},
      {"unknown letter", CheckFor<int>("%y"), Problem::kUnknownConversion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.found, c.expected);
  }
}

// Only A to Z and a to z are folded. '@' and '`', like '[' and '{', differ by 0x20 just as a
// letter's two cases do, so folding by that bit alone would make them equal. The bytes 8C 63 and
// 8C 43 are two different characters, although their second bytes are 'c' and 'C'.
TEST(TextTest, EqualsNoCaseFoldsOnlyAsciiLetters) {
  struct Case {
    const char* name;
    std::string a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"case differs", "Section", "SECTION", true},
      {"different letter", "abc", "abd", false},
      {"different length", "ab", "abc", false},
      {"empty", "", "", true},
      {"at sign is not a letter", "@", "`", false},
      {"bracket is not a letter", "[", "{", false},
      {"korean equal", kJeonSongJung + "a", kJeonSongJung + "A", true},
      {"trail byte c is not folded", kTtom, "\x8C\x43", false},
      {"trail byte A is not folded", kGak, "\x81\x61", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal);
    // Also compared the other way round, since the result must not depend on which text comes
    // first.
    EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal);
  }
}

TEST(TextTest, ToUpperAsciiLeavesDoubleByteCharactersAlone) {
  EXPECT_EQ(ToUpperAscii("abc_1z"), "ABC_1Z");
  EXPECT_EQ(ToUpperAscii(kTtom + "c"), kTtom + "C");
  // 0x81 is a lead byte, so the 'a' after it is its trail byte and stays, while the 'x' before it
  // is changed.
  EXPECT_EQ(ToUpperAscii("x" + kGak.substr(0, 1) + "a"), "X" + kGak.substr(0, 1) + "a");
  EXPECT_EQ(ToUpperAscii(""), "");
}

TEST(TextTest, ToLowerAsciiLeavesDoubleByteCharactersAlone) {
  EXPECT_EQ(ToLowerAscii("ABC_1Z.Zip"), "abc_1z.zip");
  EXPECT_EQ(ToLowerAscii(kGak + "A"), kGak + "a") << "the trail byte 'A' stays";
  EXPECT_EQ(ToLowerAscii(""), "");
}

// The samples include the neighbours of the letter ranges and two bytes above 0x7F. These
// functions see one byte and cannot know whether it is a trail byte, so code that walks CP949 text
// must skip pairs itself before calling them.
TEST(TextTest, SingleBytesChangeCaseOnlyForLetters) {
  const std::string bytes = "aZ@[`{09\x81\xFE";
  const std::string upper = "AZ@[`{09\x81\xFE";
  const std::string lower = "az@[`{09\x81\xFE";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AsciiUpper(bytes[i]), upper[i]);
    EXPECT_EQ(AsciiLower(bytes[i]), lower[i]);
  }
}

// The whole text must be hex digits; a prefix or a sign is refused, not skipped. Sixteen digits
// fill 64 bits, and the seventeen-digit case is 2^64, one more than fits.
TEST(TextTest, HexDigitsReadInEitherCase) {
  struct Case {
    const char* name;
    std::string digits;
    std::optional<std::uint64_t> value;
  };
  const std::vector<Case> cases = {
      {"lower", "0a1f", 0x0A1F},
      {"upper", "0A1F", 0x0A1F},
      {"sixteen digits", "FFFFFFFFFFFFFFFF", UINT64_MAX},
      {"seventeen digits", "10000000000000000", std::nullopt},
      {"empty", "", std::nullopt},
      {"not a digit", "0g", std::nullopt},
      {"prefix", "0x1", std::nullopt},
      {"sign", "-1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseHex(c.digits), c.value);
  }
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // 'G' follows 'F' and '/' comes just before '0' in ASCII, so both sit right at the edge of a
  // valid range. -1 stands for "not a digit".
  EXPECT_EQ(HexDigitValue('G'), -1);
  EXPECT_EQ(HexDigitValue('/'), -1);
}

// Leading blanks are skipped, then one sign and digits are read up to the first other character.
// The sign must touch the digits, so "- 5" gives 0. Zero is also the answer when there is no
// number, so a caller cannot tell "abc" from "0". Out of range, where atoi is undefined, the
// nearest limit is returned: 2147483648 gives INT_MAX.
TEST(TextTest, ToIntReadsLikeAtoiAndSaturates) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"123", 123},
      {"  -45abc", -45},
      {"\t\n+7", 7},
      {"0012", 12},
      {"1e3", 1},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
      {"99999999999999999999", INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToInt(c.text), c.expected);
  }
  // The view's end is respected even when the bytes after it are digits.
  EXPECT_EQ(ToInt(std::string_view("12345").substr(0, 2)), 12);
}

// Reads the longest number at the start and ignores the rest; without one the result is 0.0.
TEST(TextTest, ToDoubleReadsLikeAtof) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"3.5", 3.5}, {" -2.25x", -2.25}, {"1e3", 1000.0}, {"+.5", 0.5}, {"abc", 0.0}, {"", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ToDouble(c.text), c.expected);
  }
  // The view ends after "1.2" although a '5' follows it in memory. A conversion that ran on to the
  // terminator would return 1.25.
  EXPECT_DOUBLE_EQ(ToDouble(std::string_view("1.25").substr(0, 3)), 1.2);
}

}  // namespace
}  // namespace winport
