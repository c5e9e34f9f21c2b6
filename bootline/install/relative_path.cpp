/*
 * Rules out a leading separator and a colon, then walks the components between separators, judging
 * the text alone without touching the disk.
 */
#include "install/relative_path.h"

namespace bootline {

bool IsSafeRelativePath(std::string_view name) {
  if (name.empty()) return true;
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = name.find_first_of("/\\", start);
    const std::string_view part =
        name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Only a whole component counts: "a/../b" is refused, "a..b/c" passes.
    if (part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace bootline
