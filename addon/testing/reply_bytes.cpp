/*
 * Builds the pieces of a history reply as separate strings, each with its numbers at fixed
 * offsets. Nothing ties the pieces together: the caller must keep the counts in step with the
 * blocks and values it appends.
 */
#include "addon/testing/reply_bytes.h"

#include "winport/base/bytes.h"

namespace addon::testing {

std::string Int32s(std::initializer_list<std::int32_t> values) {
  winport::ByteWriter out;
  for (const std::int32_t value : values) out.U32LE(static_cast<std::uint32_t>(value));
  return std::move(out).bytes();
}

std::string ReplyHeader(std::int32_t type, std::int32_t middle_count) {
  // Bytes that no store below touches stay zero.
  std::string header(40, '\0');
  winport::little_endian::Store16(header, 0, 3001);
  winport::little_endian::Store32(header, 4, static_cast<std::uint32_t>(type));
  winport::little_endian::Store32(header, 12, static_cast<std::uint32_t>(middle_count));
  return header;
}

std::string MiddleHeaderBytes(std::int32_t code, std::uint32_t mask_bytes_be, std::int32_t version,
                              std::int32_t count, std::int32_t data_type) {
  std::string middle(32, '\0');
  winport::little_endian::Store32(middle, 0, static_cast<std::uint32_t>(code));
  // The mask alone is big-endian: 0x80000000 puts 0x80 at byte 4, where a little-endian store
  // would put it at byte 7.
  winport::big_endian::Store32(middle, 4, mask_bytes_be);
  winport::little_endian::Store32(middle, 8, static_cast<std::uint32_t>(version));
  winport::little_endian::Store32(middle, 12, static_cast<std::uint32_t>(count));
  winport::little_endian::Store32(middle, 20, static_cast<std::uint32_t>(data_type));
  return middle;
}

}  // namespace addon::testing
