// Hands an arbitrary 'C' block to the session cipher with encryption on: the
// first two bytes are the step and result bytes, the rest the offered key.
// Any key, of any length or content, must be refused or used without harm.
#include <cstddef>
#include <cstdint>

#include "gateway/session_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  bootline::SessionCipher cipher;
  cipher.SetEncryption(true);
  bootline::TrHeader header;
  header.kind = bootline::kTrKindKeyExchange;
  header.major_id = data[0];
  header.minor_id = data[1];
  header.data_length = static_cast<int>(size - 2);
  cipher.OnKeyReply(header, bootline::ByteView(data + 2, size - 2));
  return 0;
}
