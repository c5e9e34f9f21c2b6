// A folder put first on the PATH variable (or made its only folder) for as
// long as a test needs it, so that a host program the code under test starts
// by name (a desktop tool such as xdg-open) is the test's stand-in, or is not
// there at all.  The PATH that was set before comes
// back when it dies.  Make and destroy it on the test's thread, while no
// other thread of the test starts programs.
#ifndef WINPORT_TESTING_SCOPED_SEARCH_PATH_H_
#define WINPORT_TESTING_SCOPED_SEARCH_PATH_H_

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace winport::testing {

class ScopedSearchPath {
 public:
  enum class Place { kFirst, kOnly };

  explicit ScopedSearchPath(const std::filesystem::path& folder, Place place = Place::kFirst) {
    if (const char* path = ::getenv("PATH")) previous_ = path;
    const bool keep = previous_ && place == Place::kFirst;
    const std::string now = folder.string() + (keep ? ":" + *previous_ : std::string());
    ::setenv("PATH", now.c_str(), 1);
  }
  ~ScopedSearchPath() {
    if (previous_) ::setenv("PATH", previous_->c_str(), 1);
    else ::unsetenv("PATH");
  }
  ScopedSearchPath(const ScopedSearchPath&) = delete;
  ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_SCOPED_SEARCH_PATH_H_
