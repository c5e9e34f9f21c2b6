// Compact chart records: a record that carries only the fields its block's
// presence mask names, expanded to the full record of its instrument kind by
// the kind's field table (widths in bytes, in field order).
//
// Pure functions over bounded bytes; any thread.
#ifndef QUOTEHUB_COMPACT_RECORD_H_
#define QUOTEHUB_COMPACT_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "winport/base/bytes.h"

namespace quotehub {

// The presence mask as it arrives: bit 7 of byte 0 is field 0.
using FieldMask = std::array<unsigned char, 4>;

struct FieldTable {
  std::span<const std::uint8_t> widths;
  std::size_t full_size;
};

// acode / 10,000,000.
std::int32_t GetStockType(std::int32_t acode);
// The table of the `acode`'s kind, or null for a kind without one.
const FieldTable* FieldTableOf(std::int32_t acode);
bool IsFieldPresent(const FieldMask& mask, std::size_t field);
// The bytes of one compact record, -1 without a table.
std::int64_t PackedLength(const FieldMask& mask, const FieldTable* table);
// Writes the full record (table->full_size bytes, absent fields zero) into
// `destination` from the compact `source` (PackedLength bytes); returns the
// bytes written.
std::size_t ExpandRecord(std::span<unsigned char> destination, winport::ByteView source, const FieldMask& mask,
                         const FieldTable& table);

}  // namespace quotehub

#endif  // QUOTEHUB_COMPACT_RECORD_H_
