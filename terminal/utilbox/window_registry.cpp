/*
 * Finds windows by name through one process-wide table, whose mutex is held during each
 * registration and lookup.
 */
#include "terminal/utilbox/window_registry.h"

#include <map>
#include <mutex>
#include <string>

namespace terminal {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, winport::HWND, std::less<>> windows;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

int FRegWindow(std::string_view name, winport::Window* window) {
  if (name.empty() || !window || window->hwnd() == 0) return 0;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Registering a name again replaces its earlier handle.
  r.windows[std::string(name)] = window->hwnd();
  return 1;
}

winport::Window* FGetWindowObject(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.windows.find(name);
  // The table stores handles, not pointers, and turns one into a window object at each lookup.
  return it == r.windows.end() ? nullptr : winport::FromHandle(it->second);
}

}  // namespace terminal
