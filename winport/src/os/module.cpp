/*
 * Loads shared libraries under their Windows names through dlopen and looks up symbols in them.
 * LoadLibrary turns the name into a host path, or leaves a bare name to the system's search, and
 * its handle then serves GetProcAddress and FreeLibrary. A failed load or lookup leaves a text,
 * kept per thread, for LastLoadError; a later success does not clear it.
 */
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "os/program_search.h"
#include "winport/os/process.h"

namespace winport {

namespace {

namespace fs = std::filesystem;

thread_local std::string last_load_error;

}  // namespace

std::string GetModuleFileName() { return internal::ProgramFile().string(); }

HMODULE LoadLibrary(const char* path) {
  const std::string_view name = path != nullptr ? path : "";
  std::error_code error;
  std::string target;
  if (name.empty()) {
    last_load_error = "no library named";
    return nullptr;
  }
  // An absolute host path has to be tried first, since FindFile would map it into the sandbox.
  if (name.starts_with('/') && fs::is_regular_file(name, error)) {
    target = name;
  } else if (auto found = internal::FindFile(name, internal::LibraryNames, {internal::ProgramFolder(), internal::CurrentFolder()})) {
    target = found->string();
  } else if (internal::IsBareName(name)) {
    target = name;  // left to the system's library search
  } else {
    last_load_error = std::string(name) + ": no such library";
    return nullptr;
  }
  void* handle = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    last_load_error = reason != nullptr ? reason : target + ": cannot be loaded";
  }
  return static_cast<HMODULE>(handle);
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) {
    last_load_error = "no module or no name";
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(static_cast<void*>(module), name);
  if (symbol == nullptr) {
    // Older errors were dropped before dlsym, so a null reason means the symbol exists but its
    // address is null.
    const char* reason = ::dlerror();
    last_load_error = reason != nullptr ? reason : std::string(name) + ": not found";
  }
  return symbol;
}

BOOL FreeLibrary(HMODULE module) {
  return module != nullptr && ::dlclose(static_cast<void*>(module)) == 0 ? TRUE : FALSE;
}

std::string LastLoadError() { return last_load_error; }

}  // namespace winport
