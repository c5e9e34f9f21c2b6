/*
 * Pins down how integers, texts and decimal numbers are laid out in fixed-width byte records and
 * read back. The free functions take a record and an offset or a Field of offset and width, and
 * clip at the end of the record instead of failing. ByteWriter appends the same kinds of fields
 * one after another, and ByteReader takes them back in the same order and widths. Unlike the free
 * functions, the reader treats a field that runs past the end as an error, and remembers it until
 * the end.
 */
#include "winport/base/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace winport {
namespace {

using namespace std::string_literals;

const std::string kGa = "\xB0\xA1";  // CP949 "가"

TEST(BytesTest, IntegersAreStoredAndLoadedInTheirByteOrder) {
  struct Case {
    const char* name;
    int bits;
    bool big;
    std::uint32_t value;
    std::string bytes;  // at offset 1 of a 6-byte record
  };
  const std::vector<Case> cases = {
      {"16 little", 16, false, 0x0102, "\0\x02\x01\0\0\0"s},
      {"16 big", 16, true, 0x0102, "\0\x01\x02\0\0\0"s},
      {"32 little", 32, false, 0x01020304, "\0\x04\x03\x02\x01\0"s},
      {"32 big", 32, true, 0x01020304, "\0\x01\x02\x03\x04\0"s},
      {"32 little, high bit", 32, false, 0xFFFFFFFE, "\0\xFE\xFF\xFF\xFF\0"s},
      {"16 big, high bit", 16, true, 0x8001, "\0\x80\x01\0\0\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two bytes wider than the largest integer and zeroed, so a store at the wrong offset or of
    // the wrong width shows up in the comparison.
    std::string record(6, '\0');
    if (c.bits == 16 && c.big) big_endian::Store16(record, 1, static_cast<std::uint16_t>(c.value));
    if (c.bits == 16 && !c.big) little_endian::Store16(record, 1, static_cast<std::uint16_t>(c.value));
    if (c.bits == 32 && c.big) big_endian::Store32(record, 1, c.value);
    if (c.bits == 32 && !c.big) little_endian::Store32(record, 1, c.value);
    EXPECT_EQ(record, c.bytes);
    // Widened to 32 bits before comparing, so 0x8001 must come back as 0x00008001, without its
    // high bit spreading upwards.
    const std::uint32_t loaded = c.bits == 16 ? (c.big ? big_endian::Load16(record, 1) : little_endian::Load16(record, 1))
                                              : (c.big ? big_endian::Load32(record, 1) : little_endian::Load32(record, 1));
    EXPECT_EQ(loaded, c.value);
  }
}

TEST(BytesTest, IntegersRunningPastTheEndAreCutThere) {
  const std::array<std::uint8_t, 3> bytes{0x11, 0x22, 0x33};
  // Only 0x22 and 0x33 lie inside. Little-endian makes them the low bytes, 0x00003322; big-endian
  // makes them the high ones, 0x22330000.
  EXPECT_EQ(little_endian::Load32(bytes, 1), 0x3322u) << "missing bytes read as zero";
  EXPECT_EQ(big_endian::Load32(bytes, 1), 0x22330000u);
  EXPECT_EQ(big_endian::Load16(bytes, 7), 0u);

  std::array<std::uint8_t, 3> out{};
  // The bytes go out as DD, CC, BB, AA, and the last two fall outside. In big-endian order it is
  // AA and BB that stay.
  little_endian::Store32(out, 1, 0xAABBCCDD);
  EXPECT_EQ(out, (std::array<std::uint8_t, 3>{0x00, 0xDD, 0xCC})) << "only the part inside is written";
  big_endian::Store32(out, 1, 0xAABBCCDD);
  EXPECT_EQ(out, (std::array<std::uint8_t, 3>{0x00, 0xAA, 0xBB}));
  big_endian::Store16(out, 9, 0xFFFF);
  EXPECT_EQ(out, (std::array<std::uint8_t, 3>{0x00, 0xAA, 0xBB}));
}

// A text shorter than its field is filled up on the right, a longer one is cut. If the cut would
// fall inside a double-byte character, the whole character is dropped and the fill takes its
// place: "abcd" and a Korean syllable in 5 bytes leave "abcd" and one fill byte.
TEST(BytesTest, TextsAreLeftAlignedFilledAndCutWhole) {
  struct Case {
    const char* name;
    std::string text;
    char fill;
    std::string field;  // the 5 bytes at offset 2 of a record of '#'
  };
  const std::vector<Case> cases = {
      {"blank-filled", "ab", ' ', "ab   "},
      {"zero-filled", "ab", '\0', "ab\0\0\0"s},
      {"as wide as the field", "abcde", '\0', "abcde"},
      {"longer text is cut", "abcdefgh", ' ', "abcde"},
      {"empty", "", ' ', "     "},
      {"korean fits", kGa + "ab", ' ', kGa + "ab "},
      {"no half character at the cut", "abcd" + kGa, '\0', "abcd\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two '#' on either side of the field show any write outside it.
    std::string record(9, '#');
    PutText(record, Field{2, 5}, c.text, c.fill);
    EXPECT_EQ(record, "##" + c.field + "##");
  }
}

TEST(BytesTest, RawBytesAreCutWhereverTheFieldEnds) {
  std::vector<std::uint8_t> record(4, 0xEE);
  // Raw bytes know nothing of characters: the field takes 'a', 'b' and the lead byte 0xB0, and the
  // trail byte is lost.
  PutBytes(record, Field{0, 3}, "ab" + kGa);
  EXPECT_EQ(record, (std::vector<std::uint8_t>{'a', 'b', 0xB0, 0xEE}));
  // The rest of the field is set to zero, so nothing of the earlier content stays behind a shorter
  // value.
  PutBytes(record, Field{1, 3}, "z");
  EXPECT_EQ(record, (std::vector<std::uint8_t>{'a', 'z', 0, 0}));
}

TEST(BytesTest, FieldsPastTheEndOfTheRecordAreWrittenOnlyInside) {
  std::string record(4, '#');
  PutText(record, Field{2, 5}, "abcde", ' ');
  EXPECT_EQ(record, "##ab");
  // The field would read "0012", and only its first digit falls inside the record. The part that
  // fits is written as it stands, not shifted to fit.
  PutDigits(record, Field{3, 4}, 12);
  EXPECT_EQ(record, "##a0");
  PutText(record, Field{9, 2}, "zz", ' ');
  EXPECT_EQ(record, "##a0");
}

// The three readers differ in where they stop. FieldBytes gives the field as it is, FieldText ends
// at the first zero byte, and TrimmedFieldText takes blanks and zeros off both ends but keeps a
// zero in the middle, as in "a\0b".
TEST(BytesTest, FieldTextsStopAtZeroOrAreTrimmed) {
  struct Case {
    const char* name;
    std::string record;
    Field field;
    std::string bytes, text, trimmed;
  };
  const std::vector<Case> cases = {
      {"zero-filled", "xab\0\0y"s, {1, 4}, "ab\0\0"s, "ab", "ab"},
      {"as wide as its field, no terminator", "xabcdy", {1, 4}, "abcd", "abcd", "abcd"},
      {"blank-padded both sides", "x ab y", {1, 4}, " ab ", " ab ", "ab"},
      {"zeros and blanks pad", "\0 ab\t\0"s, {0, 6}, "\0 ab\t\0"s, "", "ab"},
      {"text stops at its first zero", "a\0b"s, {0, 3}, "a\0b"s, "a", "a\0b"s},
      {"field cut where the record ends", "xab", {1, 4}, "ab", "ab", "ab"},
      {"field past the end", "xab", {5, 4}, "", "", ""},
      {"korean kept whole", kGa + "  ", {0, 4}, kGa + "  ", kGa + "  ", kGa},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FieldBytes(c.record, c.field), c.bytes);
    EXPECT_EQ(FieldText(c.record, c.field), c.text);
    EXPECT_EQ(TrimmedFieldText(c.record, c.field), c.trimmed);
  }
}

// Numbers end at the right edge of the field. With '0' as fill the sign goes before the zeros,
// with ' ' it stays next to the digits. A number that is too wide loses its last digits without an
// error: 12345 in 3 bytes is stored, and read back, as 123.
TEST(BytesTest, DigitsAreRightAlignedAndReadBack) {
  struct Case {
    const char* name;
    std::int64_t value;
    std::size_t width;
    char fill;
    std::string field;
    std::int64_t read;  // what GetDigits gives back with the same fill
  };
  const std::vector<Case> cases = {
      {"zero-filled", 7, 3, '0', "007", 7},
      {"blank-filled", 42, 5, ' ', "   42", 42},
      {"zero", 0, 3, '0', "000", 0},
      {"negative keeps its sign first", -5, 4, '0', "-005", -5},
      {"negative, blank-filled", -5, 4, ' ', "  -5", -5},
      {"exactly as wide", 12345, 5, '0', "12345", 12345},
      {"too wide keeps the leftmost digits", 12345, 3, '0', "123", 123},
      {"largest", INT64_MAX, 19, '0', "9223372036854775807", INT64_MAX},
      {"smallest", INT64_MIN, 20, ' ', "-9223372036854775808", INT64_MIN},
      {"smallest, zero-filled wider", INT64_MIN, 22, '0', "-009223372036854775808", INT64_MIN},
      {"a field wider than most", 7, 70, '0', std::string(69, '0') + "7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly as wide as the field, so a position that was not written would still show '#'.
    std::string record(c.width, '#');
    PutDigits(record, Field{0, c.width}, c.value, c.fill);
    EXPECT_EQ(record, c.field);
    EXPECT_EQ(GetDigits(record, Field{0, c.width}, c.fill), c.read);
  }
}

// GetDigits wants the whole field to be fill, an optional sign and at least one digit, within the
// range of int64. Anything else gives nullopt, so bad input cannot be mistaken for a real zero.
TEST(BytesTest, DigitsThatAreNotANumberAreRefused) {
  struct Case {
    const char* name;
    std::string field;
    char fill;
  };
  const std::vector<Case> cases = {
      {"letter", "12a", '0'},
      {"blank inside", "1 2", ' '},
      {"blanks where zeros fill", " 12", '0'},
      {"only fill", "   ", ' '},
      {"only a sign", "  -", ' '},
      {"sign after digits", "12-", '0'},
      {"zero byte", "1\0"s, '0'},
      {"overflow", "9223372036854775808", '0'},
      {"negative overflow", "-9223372036854775809", '0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetDigits(c.field, Field{0, c.field.size()}, c.fill), std::nullopt);
  }
  // Only "012" lies inside the record. FieldText would return such a shortened field, but a
  // shortened number could be wrong, so it is refused.
  EXPECT_EQ(GetDigits("0012", Field{1, 4}), std::nullopt) << "a field cut short by the end";
  EXPECT_EQ(GetDigits("+12", Field{0, 3}), 12);
}

// The bytes carry no lengths or separators, so the reads must repeat the order, the widths and the
// fill of the writes.
TEST(BytesTest, WriterAppendsFieldsThatTheReaderTakesBack) {
  ByteWriter w;
  w.U8(0xFE);
  w.U16LE(0x0102);
  w.U32LE(0x03040506);
  w.U16BE(0x0708);
  w.U32BE(0x090A0B0C);
  w.Text("ab", 4, '\0');
  // Cut to "xy", the same way as PutText does.
  w.Text("xyz", 2, ' ');
  w.Digits(42, 5);
  w.Digits(-3, 3, ' ');
  w.Bytes("raw"s);
  const std::string expected = "\xFE\x02\x01\x06\x05\x04\x03\x07\x08\x09\x0A\x0B\x0C"s + "ab\0\0"s + "xy" + "00042" +
                               " -3" + "raw";
  ASSERT_EQ(w.bytes(), expected);
  EXPECT_EQ(w.size(), expected.size());

  ByteReader r(expected);
  EXPECT_EQ(r.U8(), 0xFE);
  EXPECT_EQ(r.U16LE(), 0x0102);
  EXPECT_EQ(r.U32LE(), 0x03040506u);
  EXPECT_EQ(r.U16BE(), 0x0708);
  EXPECT_EQ(r.U32BE(), 0x090A0B0Cu);
  // Reads all four bytes but returns the text up to the first zero, so the fill is not part of it.
  EXPECT_EQ(r.Text(4), "ab");
  EXPECT_EQ(r.Text(2), "xy");
  EXPECT_EQ(r.Digits(5), 42);
  EXPECT_EQ(r.Digits(3, ' '), -3);
  EXPECT_EQ(r.left(), 3u);
  EXPECT_EQ(r.Bytes(3), "raw");
  EXPECT_TRUE(r.AtEnd());
}

// A failure sticks: later reads return zero or an empty text. A caller can therefore read a whole
// record and check ok() once at the end.
TEST(BytesTest, TheFirstFailedReadFailsEveryLaterOne) {
  struct Case {
    const char* name;
    std::string bytes;
    void (*first)(ByteReader&);  // the read that fails
  };
  const std::vector<Case> cases = {
      {"32 bits from three bytes", "\x01\x02\x03"s, [](ByteReader& r) { EXPECT_EQ(r.U32LE(), 0u); }},
      {"16 bits from one byte", "\x01"s, [](ByteReader& r) { EXPECT_EQ(r.U16BE(), 0u); }},
      {"text wider than the rest", "abc", [](ByteReader& r) { EXPECT_EQ(r.Text(4), ""); }},
      {"more bytes than are left", "abc", [](ByteReader& r) { EXPECT_EQ(r.Bytes(9), ""); }},
      {"digits that are not a number", "1x3", [](ByteReader& r) { EXPECT_EQ(r.Digits(2), 0); }},
      {"a value the caller refuses", "abc", [](ByteReader& r) { r.Fail(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader r(c.bytes);
    c.first(r);
    EXPECT_FALSE(r.ok());
    // Drops to zero on failure although bytes remain, so left() alone cannot tell a finished
    // reader from a failed one. AtEnd() stays false after a failure.
    EXPECT_EQ(r.left(), 0u);
    // Bytes remain, but nothing more is read.
    EXPECT_EQ(r.U8(), 0);
    // Even a read of no bytes goes through the failed state.
    EXPECT_EQ(r.Bytes(0), "");
    EXPECT_FALSE(r.AtEnd());
  }
}

// Having nothing to read is not an error: a read of no bytes succeeds, and only asking for a byte
// that is not there makes the reader fail.
TEST(BytesTest, AReaderOfNothingIsAtItsEnd) {
  ByteReader r(std::string_view{});
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.Bytes(0), "");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.U8(), 0);
  EXPECT_FALSE(r.ok());
}

TEST(BytesTest, ViewsTakeEveryKindOfByteContainer) {
  const std::string text = "\x01\x02"s;
  const std::vector<std::uint8_t> vector{1, 2};
  const std::array<char, 2> array{1, 2};
  const std::span<const std::uint8_t> span(vector);
  // The same two bytes in five kinds of container, signed or unsigned, must look alike through the
  // view.
  for (const ByteView view : {ByteView(text), ByteView(vector), ByteView(array), ByteView(span),
                              ByteView(std::string_view(text))}) {
    EXPECT_EQ(little_endian::Load16(view, 0), 0x0201);
  }
  std::array<char, 4> record{};
  // The field's offset counts from the start of the span, so offset 0 here is byte 1 of the array.
  PutText(std::span(record).subspan<1, 2>(), Field{0, 2}, "ab", ' ');
  EXPECT_EQ(std::string(record.data(), 4), "\0ab\0"s) << "a span writes through to its owner";
}

}  // namespace
}  // namespace winport
