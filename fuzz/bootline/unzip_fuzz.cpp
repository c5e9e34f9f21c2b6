// Unpacks arbitrary bytes as a downloaded zip, as the launcher's install step
// does: the bytes are written to the temporary zip and ZipExtract hands them
// to the unzip stand-in, which unpacks every entry into the application
// folder.  Whatever the entries' names, sizes and contents, every file must
// land inside that folder and no half-written side file may stay behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "install/zip_extract.h"
#include "installing_owner.h"
#include "winport/os/path.h"

namespace {

bool SideFileLeft(const std::filesystem::path& folder) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().extension() == ".unz-part") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::InstallingOwner owner;
  const std::string zip = owner.application() + "\\Temp\\temp.zip";
  {
    std::ofstream out(winport::MapPath(zip), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  if (bootline::ZipExtract(zip, owner.application(), owner) != 1) std::abort();
  if (SideFileLeft(winport::MapPath(owner.application()))) std::abort();
  owner.CheckAndClear();
  return 0;
}
