// Installs an arbitrary download as the launcher does once its last block is
// in: the input is the requested file name, a line feed, then the zip.  The
// name's folder decides where the zip is unpacked; a name whose folder would
// lie outside the install folders is refused before anything is written, and
// nothing of any name or zip may land outside those folders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "install/file_download.h"
#include "installing_owner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::InstallingOwner owner;
  const std::uint8_t* end = data + size;
  const std::uint8_t* line_end = std::find(data, end, '\n');
  if (line_end == end) return 0;
  const std::string_view file_name(reinterpret_cast<const char*>(data), static_cast<std::size_t>(line_end - data));
  const bootline::ByteView zip(line_end + 1, end);
  const bool refused = !bootline::TargetFolderFor(file_name, owner.Folders());
  const bool installed = bootline::InstallDownloadedFile(file_name, zip, owner);
  if (refused && installed) std::abort();
  owner.CheckAndClear();
  return 0;
}
