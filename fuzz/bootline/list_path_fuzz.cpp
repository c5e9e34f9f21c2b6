// Places an arbitrary list path as the version steps do: a path that is
// placed lies inside the one base folder its marker names, never holds a
// ".." component, and its module and common marks follow its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "install/resource_list.h"
#include "winport/base/text.h"

namespace {

bool HasParentStep(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find_first_of("/\\", start);
    if (path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

bool Below(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) &&
         (path[folder.size()] == '/' || path[folder.size()] == '\\');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bootline::InstallFolders folders{"C:\\Q\\Bin", "C:\\Q", "C:\\Common"};
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto place = bootline::ResolveListPath(path, folders);
  if (!place) return 0;
  if (HasParentStep(place->full)) std::abort();
  const bool in_app = place->full == folders.application || Below(place->full, folders.application);
  const bool in_check = place->full == folders.parent + "/VelcorCheck" || Below(place->full, folders.parent + "/VelcorCheck");
  const bool in_common = place->full == folders.common || Below(place->full, folders.common);
  if (place->common != in_common) std::abort();
  if (!in_app && !in_check && !in_common) std::abort();
  const std::string lower = winport::ToLowerAscii(path);
  const bool module = lower.find(".exe") != std::string::npos || lower.find(".ocx") != std::string::npos ||
                      lower.find(".dll") != std::string::npos;
  if (place->module != module) std::abort();
  return 0;
}
