// Feeds arbitrary bytes to the profile parser.  Every view it returns must lie
// inside the input (names and values inside their own line), and reading
// each of them must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "winport/os/ini.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  unsigned checksum = 0;
  for (const winport::IniLine& line : winport::ParseIni(bytes)) {
    if (!Inside(line.text, bytes) || !Inside(line.name, line.text) ||
        !Inside(line.value, line.text)) {
      std::abort();
    }
    if (line.kind == winport::IniLine::Kind::kOther &&
        (!line.name.empty() || !line.value.empty())) {
      std::abort();
    }
    for (const std::string_view part : {line.text, line.name, line.value}) {
      for (const char c : part) checksum += static_cast<unsigned char>(c);
    }
  }
  // Keeps the reads above from being optimised away.
  volatile unsigned sink = checksum;
  (void)sink;
  return 0;
}
