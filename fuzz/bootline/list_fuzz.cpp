// Reads an arbitrary resource list as the version steps do: every line that
// makes an entry has a non-empty, lower-cased and trimmed path,
// an 8-character CRC column and a size of at most 12 digits, and no line is
// longer than the reading limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "install/resource_list.h"
#include "winport/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string_view line : bootline::SplitListLines(text)) {
    if (line.size() > bootline::kListLineLimit) std::abort();
    const auto entry = bootline::ParseListLine(line);
    if (!entry) continue;
    if (line.size() < bootline::kListEntryMinLength || line.front() == ';') std::abort();
    if (entry->path.empty() || entry->path.size() > 64 || entry->crc.size() != 8) std::abort();
    // Trimming and lower-casing again change nothing (a double-byte
    // character's trail byte is no letter and no blank).
    if (winport::TrimView(entry->path) != entry->path || winport::ToLowerAscii(entry->path) != entry->path) {
      std::abort();
    }
    if (entry->size > 999'999'999'999u) std::abort();
  }
  return 0;
}
