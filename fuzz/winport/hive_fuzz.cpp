// Feeds arbitrary bytes to the registry hive reader.  Whatever it accepts must
// survive a round trip: writing the hive out and reading it back gives the
// same hive, so nothing the reader lets in is lost or changed on the next
// save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "os/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using winport::internal::ParseHive;
  using winport::internal::SerializeHive;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string saved = SerializeHive(ParseHive(bytes));
  if (SerializeHive(ParseHive(saved)) != saved) std::abort();
  return 0;
}
