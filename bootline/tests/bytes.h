// Byte helpers for the launcher's tests: packets written out by hand read
// best as text with \x escapes.
#ifndef BOOTLINE_TESTS_BYTES_H_
#define BOOTLINE_TESTS_BYTES_H_

#include <string>
#include <string_view>

#include "gateway/gateway_packet.h"

namespace bootline::testing {

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

template <typename Container>
std::string ToText(const Container& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTS_BYTES_H_
