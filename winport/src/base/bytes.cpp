/*
 * Reads and writes fixed-width fields and little- or big-endian numbers in byte buffers. The Put
 * functions go through Place, which clips to the bytes present, so a field reaching past the end
 * is written in part or not at all. ByteWriter appends fields by growing its output and filling
 * the new part with the same functions. ByteReader takes bytes from the front, and after one
 * failed read the later ones fail too and give zero or empty values.
 */
#include "winport/base/bytes.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "winport/base/text.h"

namespace winport {

namespace {

// `data` cut to the field, then `fill` to the field's end, over whatever part
// of the field the bytes hold.
void Place(MutableByteView bytes, Field field, std::string_view data, char fill) {
  // Tested first, so the subtraction below cannot wrap.
  if (field.offset >= bytes.size()) return;
  unsigned char* const at = bytes.data() + field.offset;
  const std::size_t room = std::min(field.size, bytes.size() - field.offset);
  const std::size_t copied = std::min(data.size(), room);
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (copied > 0) std::memcpy(at, data.data(), copied);
  std::memset(at + copied, fill, room - copied);
}

// `value` as printf's "%0*lld" when `fill` is '0', else as "%*lld" filled
// with `fill`; longer than `width` when it must be.
std::string DigitsText(std::int64_t value, std::size_t width, char fill) {
  if (fill == '0') return ZeroFill(value, width);
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), fill);
  return digits;
}

}  // namespace

ByteView ByteView::sub(std::size_t offset, std::size_t size) const {
  // An offset at or past the end gives an empty view at the end, not an error.
  if (offset >= size_) return ByteView(data_ + size_, 0);
  return ByteView(data_ + offset, std::min(size, size_ - offset));
}

std::string_view FieldBytes(ByteView bytes, Field field) { return bytes.sub(field.offset, field.size).chars(); }

std::string_view FieldText(ByteView bytes, Field field) {
  const std::string_view text = FieldBytes(bytes, field);
  // With no NUL, find gives npos and the whole field is kept.
  return text.substr(0, text.find('\0'));
}

std::string_view TrimmedFieldText(ByteView bytes, Field field) {
  // The length is given because the list holds a NUL, where a plain literal would end.
  static constexpr std::string_view kPadding{" \t\r\n\0", 5};
  return TrimView(FieldBytes(bytes, field), kPadding);
}

void PutText(MutableByteView bytes, Field field, std::string_view text, char fill) {
  Place(bytes, field, text.substr(0, FittingLength(text, field.size)), fill);
}

void PutBytes(MutableByteView bytes, Field field, ByteView data, char fill) {
  Place(bytes, field, data.chars(), fill);
}

// Right-aligns the number in the field: 42 in five bytes filled with spaces is three spaces and
// 42.
void PutDigits(MutableByteView bytes, Field field, std::int64_t value, char fill) {
  // Padded on the stack: order records put several numbers each.
  char digits[24];
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  const std::string_view text(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  char padded[64];
  // The slower path serves numbers that leave nothing to pad and fields wider than the stack
  // buffer.
  if (text.size() >= field.size || field.size > sizeof padded) {
    Place(bytes, field, text.size() >= field.size ? text : std::string_view(DigitsText(value, field.size, fill)), fill);
    return;
  }
  const std::size_t pad = field.size - text.size();
  // -42 in six bytes becomes -00042, not 000-42.
  if (fill == '0' && value < 0) {  // as "%0*lld": the sign before the zeros
    padded[0] = '-';
    std::memset(padded + 1, '0', pad);
    std::memcpy(padded + 1 + pad, text.data() + 1, text.size() - 1);
  } else {
    std::memset(padded, fill, pad);
    std::memcpy(padded + pad, text.data(), text.size());
  }
  Place(bytes, field, std::string_view(padded, field.size), fill);
}

// Accepts leading fill, one optional sign, then digits to the field's end; with a space as fill, "
// -42" gives -42, but "42  " gives nothing.
std::optional<std::int64_t> GetDigits(ByteView bytes, Field field, char fill) {
  const std::string_view text = FieldBytes(bytes, field);
  // The view is shorter when the bytes end inside the field, and a cut number must not pass for a
  // whole one.
  if (text.size() != field.size) return std::nullopt;
  std::size_t i = 0;
  if (fill != '0') {
    while (i < text.size() && text[i] == fill) ++i;
  }
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // An empty field, one of fill alone or a lone sign holds no number.
  if (i == text.size()) return std::nullopt;
  // Accumulated negatively, so the most negative value is read too.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int digit = text[i] - '0';
    // Division rounds toward zero, so this refuses exactly the values for which the next line
    // would fall below kMin.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // kMin has no positive counterpart, so negating it would overflow.
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

// The view points into out_ and is good only until out_ next grows, as resizing may move the
// bytes.
MutableByteView ByteWriter::Grow(std::size_t size) {
  const std::size_t at = out_.size();
  out_.resize(at + size, '\0');
  return MutableByteView(out_.data() + at, size);
}

void ByteWriter::Text(std::string_view text, std::size_t width, char fill) {
  PutText(Grow(width), Field{0, width}, text, fill);
}

void ByteWriter::Digits(std::int64_t value, std::size_t width, char fill) {
  PutDigits(Grow(width), Field{0, width}, value, fill);
}

std::optional<ByteView> ByteReader::Take(std::size_t size) {
  // ok_ is never set back here, so a short read also stops later reads that would fit.
  if (ok_ && rest_.size() < size) ok_ = false;
  if (!ok_) return std::nullopt;
  const ByteView taken = rest_.sub(0, size);
  rest_ = rest_.sub(size, rest_.size() - size);
  return taken;
}

std::uint8_t ByteReader::U8() {
  const auto bytes = Take(1);
  // A zero can be data or a failed read; only ok_ tells them apart.
  return bytes ? bytes->at(0) : 0;
}

std::uint16_t ByteReader::U16LE() {
  const auto bytes = Take(2);
  return bytes ? little_endian::Load16(*bytes, 0) : 0;
}

std::uint32_t ByteReader::U32LE() {
  const auto bytes = Take(4);
  return bytes ? little_endian::Load32(*bytes, 0) : 0;
}

std::uint16_t ByteReader::U16BE() {
  const auto bytes = Take(2);
  return bytes ? big_endian::Load16(*bytes, 0) : 0;
}

std::uint32_t ByteReader::U32BE() {
  const auto bytes = Take(4);
  return bytes ? big_endian::Load32(*bytes, 0) : 0;
}

std::string_view ByteReader::Bytes(std::size_t size) {
  const auto bytes = Take(size);
  return bytes ? bytes->chars() : std::string_view();
}

std::string_view ByteReader::Text(std::size_t width) {
  const auto bytes = Take(width);
  return bytes ? FieldText(*bytes, Field{0, width}) : std::string_view();
}

std::int64_t ByteReader::Digits(std::size_t width, char fill) {
  const auto bytes = Take(width);
  const std::optional<std::int64_t> value = bytes ? GetDigits(*bytes, Field{0, width}, fill) : std::nullopt;
  // Malformed digits fail the reader as a short read does, though their bytes are already taken.
  if (!value) ok_ = false;
  return value.value_or(0);
}

}  // namespace winport
