/*
 * Turns a packed chart record into its full-size form using per-kind lists of field widths. The
 * lists are built at compile time, and an instrument code selects one through its quotient by ten
 * million. A caller first looks up the table, then asks for the packed length to check and step
 * through its input, and finally expands each record. Packed length and expansion walk the same
 * widths and test the same mask bits, so they must change together.
 */
#include "compact_record.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace quotehub {
namespace {

// Runs of equal widths, flattened at compile time.
template <std::size_t N>
constexpr auto Repeat(std::uint8_t width) {
  std::array<std::uint8_t, N> out{};
  out.fill(width);
  return out;
}

template <std::size_t... Sizes>
constexpr auto Join(const std::array<std::uint8_t, Sizes>&... parts) {
  // The comma fold runs left to right, and `at` moves on after each copy, so the parts land end to
  // end in argument order.
  std::array<std::uint8_t, (Sizes + ...)> out{};
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += Sizes), ...);
  return out;
}

constexpr auto kStock = Repeat<9>(4);
// Eight 4-byte fields, one single byte and a 3-byte tail: 32 + 1 + 3 = 36, the same size as a
// stock record but with ten fields instead of nine.
constexpr auto kIndex = Join(Repeat<8>(4), Repeat<1>(1), Repeat<1>(3));
constexpr auto kFutures = Repeat<24>(4);
constexpr auto kOptions = Repeat<29>(4);
constexpr auto kList = Join(Repeat<5>(4), Repeat<12>(24));
constexpr auto kUs = Repeat<8>(4);
constexpr auto kType10 = Join(Repeat<28>(4), Repeat<1>(40));
constexpr auto kType11 = Join(Repeat<11>(4), Repeat<1>(40));
constexpr auto kType12 = Join(Repeat<4>(4), Repeat<12>(16), Repeat<1>(4));

template <std::size_t N>
constexpr std::size_t Sum(const std::array<std::uint8_t, N>& widths) {
  return std::accumulate(widths.begin(), widths.end(), std::size_t{0});
}

// The result only views `widths`, so the argument must outlive the table; the namespace-level
// arrays do, a temporary would not.
template <std::size_t N>
constexpr FieldTable TableOf(const std::array<std::uint8_t, N>& widths) {
  return {widths, Sum(widths)};
}

// FieldTableOf picks by position, so reordering or inserting a table here means changing its
// indices too.
constexpr FieldTable kTables[] = {TableOf(kStock),   TableOf(kIndex),  TableOf(kFutures),
                                  TableOf(kOptions), TableOf(kList),   TableOf(kUs),
                                  TableOf(kType10),  TableOf(kType11), TableOf(kType12)};
static_assert(Sum(kStock) == 36 && Sum(kIndex) == 36 && Sum(kFutures) == 96 && Sum(kOptions) == 116 &&
              Sum(kList) == 308 && Sum(kUs) == 32 && Sum(kType10) == 152 && Sum(kType11) == 84 &&
              Sum(kType12) == 212);

}  // namespace

std::int32_t GetStockType(std::int32_t acode) { return acode / 10'000'000; }

// For example 30,000,123 gives kind 3 and the index table. Kinds 1 and 2 share one table; 6 and 8
// have none.
const FieldTable* FieldTableOf(std::int32_t acode) {
  switch (GetStockType(acode)) {
    case 1:
    case 2: return &kTables[0];
    case 3: return &kTables[1];
    case 4: return &kTables[2];
    case 5: return &kTables[3];
    case 7: return &kTables[4];
    case 9: return &kTables[5];
    case 10: return &kTables[6];
    case 11: return &kTables[7];
    case 12: return &kTables[8];
    default: return nullptr;
  }
}

// Bits count from the top of each byte: field 10 is in byte 1, at bit 7 - 2 = 5. Fields from 32 on
// lie outside the mask and count as absent.
bool IsFieldPresent(const FieldMask& mask, std::size_t field) {
  if (field / 8 >= mask.size()) return false;
  return (mask[field / 8] >> (7 - field % 8) & 1) != 0;
}

// Zero is a valid result, for a mask that names none of the table's fields, and differs from -1. A
// stock mask starting with 0xF0 and otherwise zero gives 4 * 4 = 16.
std::int64_t PackedLength(const FieldMask& mask, const FieldTable* table) {
  if (table == nullptr) return -1;
  std::int64_t length = 0;
  for (std::size_t i = 0; i < table->widths.size(); ++i) {
    if (IsFieldPresent(mask, i)) length += table->widths[i];
  }
  return length;
}

std::size_t ExpandRecord(std::span<unsigned char> destination, winport::ByteView source, const FieldMask& mask,
                         const FieldTable& table) {
  std::size_t from = 0;
  std::size_t to = 0;
  for (std::size_t i = 0; i < table.widths.size() && to < destination.size(); ++i) {
    // A destination shorter than the full record cuts the last field instead of being overrun.
    const std::size_t width = std::min<std::size_t>(table.widths[i], destination.size() - to);
    if (IsFieldPresent(mask, i)) {
      const winport::ByteView field = source.sub(from, width);
      std::memcpy(destination.data() + to, field.data(), field.size());
      // If the source yields fewer bytes than the field needs, the rest is zeroed, so no old
      // destination bytes show through.
      std::memset(destination.data() + to + field.size(), 0, width - field.size());
      from += table.widths[i];
    } else {
      std::memset(destination.data() + to, 0, width);
    }
    to += width;
  }
  return to;
}

}  // namespace quotehub
