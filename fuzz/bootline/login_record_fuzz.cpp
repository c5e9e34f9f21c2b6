// Reads arbitrary bytes as the login record, as the main program and a
// restarted launcher do.  A record that decodes must encode back to a record
// that decodes the same, and its credentials must fit their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/scramble.h"
#include "bootline/login_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto record = bootline::DecodeLoginRecord(std::span(data, size));
  if (size < bootline::kLoginRecordSize) {
    if (record) std::abort();
    return 0;
  }
  if (!record) std::abort();
  if (record->szUserId.size() > 12 || record->szPassword.size() > 8 || record->szCertPassword.size() > 30) {
    std::abort();
  }
  const auto again = bootline::DecodeLoginRecord(bootline::EncodeLoginRecord(*record));
  if (!again || !(*again == *record)) std::abort();
  // A restarted launcher unscrambles the fields of a scrambled record.
  std::string id = record->szUserId;
  bootline::UnscrambleText(id);
  if (id.size() != record->szUserId.size() / 2) std::abort();
  return 0;
}
