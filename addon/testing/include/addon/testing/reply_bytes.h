// Bytes of history replies for tests and the host stand-in, written field by
// field as a server would send them.
#ifndef ADDON_TESTING_REPLY_BYTES_H_
#define ADDON_TESTING_REPLY_BYTES_H_

#include <cstdint>
#include <initializer_list>
#include <string>

namespace addon::testing {

// Little-endian int32 values back to back.
std::string Int32s(std::initializer_list<std::int32_t> values);
// 40 bytes of a history reply's header of `type` with `middle_count` blocks.
std::string ReplyHeader(std::int32_t type, std::int32_t middle_count);
// One 32-byte middle header; the mask's bytes in order, most significant first.
std::string MiddleHeaderBytes(std::int32_t code, std::uint32_t mask_bytes_be, std::int32_t version,
                              std::int32_t count, std::int32_t data_type);

}  // namespace addon::testing

#endif  // ADDON_TESTING_REPLY_BYTES_H_
