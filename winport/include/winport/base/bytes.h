// Byte records: the one set of helpers every codec writes and reads with.
//
// Bytes that leave a process (wire packets, file headers, shared memory) are
// written field by field at their layout's offsets, never as a copied struct.
// Two shapes cover every layout:
//   - a record of fixed layout names each field as a Field{offset, size} and
//     puts or gets it: texts (left-aligned, blank- or zero-filled), digits
//     (right-aligned, zero- or blank-filled) and 16/32-bit integers, little-
//     or big-endian, at their offsets;
//   - a stream of fields one after another: ByteWriter appends them and
//     ByteReader takes them off the front.  Every read checks the bytes left,
//     and the first read that fails makes every later one fail, so a decoder
//     reads all its fields and asks ok() once.
// A field that runs past the end of the bytes is cut where they end: loads
// read the missing bytes as zero (as from a cleared buffer), puts and stores
// write only the part inside.  A decoder checks the record's size first.
//
// Texts are CP949 bytes (winport/base/text.h): a text cut to its field never keeps
// the first byte of a double-byte character.  ByteView and MutableByteView
// take any contiguous run of one-byte elements (std::string, string_view,
// spans, arrays and vectors of char or uint8_t) without copying.
//
// Pure functions and value types: any thread may call them.
#ifndef WINPORT_BYTES_H_
#define WINPORT_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

namespace winport {

// `size` bytes from `offset` of a record.
struct Field {
  std::size_t offset = 0;
  std::size_t size = 0;

  constexpr std::size_t end() const { return offset + size; }
  friend constexpr bool operator==(Field, Field) = default;
};

namespace internal {

template <typename T>
concept OneByte = std::is_same_v<T, char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, signed char> ||
                  std::is_same_v<T, char8_t> || std::is_same_v<T, std::byte>;

// A contiguous run of one-byte elements.  C arrays are left out: a string
// literal would bring its terminating zero along.
template <typename R>
concept ByteRange = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
                    OneByte<std::ranges::range_value_t<R>> && !std::is_array_v<std::remove_cvref_t<R>>;

}  // namespace internal

// Read-only bytes, borrowed from their owner.
class ByteView {
 public:
  ByteView() = default;
  ByteView(const void* data, std::size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
  ByteView(std::string_view text) : ByteView(text.data(), text.size()) {}
  // A zero-terminated text, without its zero.
  ByteView(const char* text) : ByteView(std::string_view(text)) {}
  template <internal::ByteRange R>
  ByteView(const R& range) : ByteView(std::ranges::data(range), std::ranges::size(range)) {}

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The byte at `offset`, or zero past the end.
  unsigned char at(std::size_t offset) const { return offset < size_ ? data_[offset] : 0; }
  // Bytes [offset, offset + size) cut to what is there.
  ByteView sub(std::size_t offset, std::size_t size) const;
  std::string_view chars() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Writable bytes, borrowed from their owner: a record's size is fixed before
// its fields are put.
class MutableByteView {
 public:
  MutableByteView(void* data, std::size_t size) : data_(static_cast<unsigned char*>(data)), size_(size) {}
  // An lvalue container, or a view (a span) that writes through to its owner.
  template <internal::ByteRange R>
    requires(!std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<R>>> &&
             (std::is_lvalue_reference_v<R> || std::ranges::borrowed_range<R>))
  MutableByteView(R&& range) : MutableByteView(std::ranges::data(range), std::ranges::size(range)) {}

  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  operator ByteView() const { return ByteView(data_, size_); }

 private:
  unsigned char* data_;
  std::size_t size_;
};

namespace internal {

// `value` as `size` bytes, most significant first when `big`, into whatever
// part of [offset, offset + size) the bytes hold.  Inline like the loads, as
// codecs store samples and fields in tight loops.
inline void StoreBytes(MutableByteView bytes, std::size_t offset, std::uint32_t value, std::size_t size, bool big) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t at = offset + (big ? size - 1 - i : i);
    if (at < bytes.size()) bytes.data()[at] = static_cast<unsigned char>(value >> (8 * i));
  }
}

}  // namespace internal

// Unsigned integers at a byte offset.  Signed values go through a cast of the
// same width, which keeps their two's-complement bits.
namespace little_endian {

inline std::uint16_t Load16(ByteView bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}
inline std::uint32_t Load32(ByteView bytes, std::size_t offset) {
  return Load16(bytes, offset) | static_cast<std::uint32_t>(Load16(bytes, offset + 2)) << 16;
}
inline void Store16(MutableByteView bytes, std::size_t offset, std::uint16_t value) {
  internal::StoreBytes(bytes, offset, value, 2, false);
}
inline void Store32(MutableByteView bytes, std::size_t offset, std::uint32_t value) {
  internal::StoreBytes(bytes, offset, value, 4, false);
}

}  // namespace little_endian

namespace big_endian {

inline std::uint16_t Load16(ByteView bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) << 8 | bytes.at(offset + 1));
}
inline std::uint32_t Load32(ByteView bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(Load16(bytes, offset)) << 16 | Load16(bytes, offset + 2);
}
inline void Store16(MutableByteView bytes, std::size_t offset, std::uint16_t value) {
  internal::StoreBytes(bytes, offset, value, 2, true);
}
inline void Store32(MutableByteView bytes, std::size_t offset, std::uint32_t value) {
  internal::StoreBytes(bytes, offset, value, 4, true);
}

}  // namespace big_endian

// The field's bytes as they are, cut where the data ends.
std::string_view FieldBytes(ByteView bytes, Field field);
// The field's text: up to its first zero byte, or the whole field (a text as
// wide as its field has no terminator).
std::string_view FieldText(ByteView bytes, Field field);
// The field without the blanks, tabs, line ends and zero bytes that pad it on
// either side.
std::string_view TrimmedFieldText(ByteView bytes, Field field);

// The text left-aligned in the field and filled with `fill` (' ' or '\0'); a
// longer text is cut to the field.
void PutText(MutableByteView bytes, Field field, std::string_view text, char fill = ' ');

// The bytes as they are, left-aligned in the field and filled with `fill`;
// longer data is cut to the field, whatever characters it holds.
void PutBytes(MutableByteView bytes, Field field, ByteView data, char fill = '\0');

// `value` right-aligned in the field, filled on the left with `fill`: '0' as
// printf's "%0*d" (a sign stays first: "-05"), ' ' as "%*d".  A number wider
// than its field keeps its leftmost digits, as a printf cut to the field would.
void PutDigits(MutableByteView bytes, Field field, std::int64_t value, char fill = '0');
// The number PutDigits wrote with the same `fill`: `fill` bytes, a sign, then
// digits to the end of the field.  Nothing when the field is cut short, holds
// anything else, has no digit or overflows.
std::optional<std::int64_t> GetDigits(ByteView bytes, Field field, char fill = '0');

// Appends fields to a growing string of bytes.
class ByteWriter {
 public:
  // Room for `size` bytes in all, so a record of known size grows once.
  void Reserve(std::size_t size) { out_.reserve(size); }
  // Inline: journals and frames write thousands of these per record.
  void U8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void U16LE(std::uint16_t value) { Put(value, 2, false); }
  void U32LE(std::uint32_t value) { Put(value, 4, false); }
  void U16BE(std::uint16_t value) { Put(value, 2, true); }
  void U32BE(std::uint32_t value) { Put(value, 4, true); }
  // A text in a field of `width` bytes, as PutText.
  void Text(std::string_view text, std::size_t width, char fill);
  // A number in a field of `width` bytes, as PutDigits.
  void Digits(std::int64_t value, std::size_t width, char fill = '0');
  void Bytes(ByteView bytes) { out_.append(bytes.chars()); }

  std::size_t size() const { return out_.size(); }
  const std::string& bytes() const& { return out_; }
  std::string bytes() && { return std::move(out_); }

 private:
  // Grows the output by `size` zero bytes and returns where they start.
  MutableByteView Grow(std::size_t size);
  void Put(std::uint32_t value, std::size_t size, bool big) {
    char bytes[4];
    for (std::size_t i = 0; i < size; ++i) {
      bytes[big ? size - 1 - i : i] = static_cast<char>(value >> (8 * i));
    }
    out_.append(bytes, size);
  }

  std::string out_;
};

// Takes fields off the front of borrowed bytes.  A read that needs more than
// is left fails: it returns zero or empty, and so does every read after it.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : rest_(bytes) {}

  bool ok() const { return ok_; }
  // Every byte read and nothing failed.
  bool AtEnd() const { return ok_ && rest_.empty(); }
  std::size_t left() const { return ok_ ? rest_.size() : 0; }
  // Fails the reader from here on: for a value the caller finds wrong (a
  // count larger than the bytes left could hold).
  void Fail() { ok_ = false; }

  std::uint8_t U8();
  std::uint16_t U16LE();
  std::uint32_t U32LE();
  std::uint16_t U16BE();
  std::uint32_t U32BE();
  // `size` bytes as they are.
  std::string_view Bytes(std::size_t size);
  // A field of `width` bytes up to its first zero byte, as FieldText.
  std::string_view Text(std::size_t width);
  // A field of `width` bytes as GetDigits; a field that is not a number fails
  // the reader.
  std::int64_t Digits(std::size_t width, char fill = '0');

 private:
  // The next `size` bytes, consumed; nothing when fewer are left.
  std::optional<ByteView> Take(std::size_t size);

  ByteView rest_;
  bool ok_ = true;
};

}  // namespace winport

#endif  // WINPORT_BYTES_H_
