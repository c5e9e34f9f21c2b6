// Choosing the display driver: WINPORT_DISPLAY and DISPLAY decide, and a
// driver that cannot start leaves the program headless with one line saying why.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "winport/os/process.h"
#include "winport/ui/display_driver.h"

namespace winport {
namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::unique_ptr<DisplayDriver> Headless(const std::string& why) {
  std::fprintf(stderr, "winport: no display (%s); windows stay headless\n", why.c_str());
  return nullptr;
}

}  // namespace

std::unique_ptr<DisplayDriver> LoadDisplayDriver(DisplayEventSink sink) {
  const std::string_view choice = Variable("WINPORT_DISPLAY");
  if (choice == "none") return nullptr;
  if (choice != "gtk" && choice != "auto" && !choice.empty()) {
    return Headless("WINPORT_DISPLAY=" + std::string(choice) + " is none of none, gtk, auto");
  }
  if (Variable("DISPLAY").empty()) return Headless("DISPLAY is not set");
  // The library stays loaded for the life of the process: GTK cannot be unloaded.
  HMODULE library = LoadLibrary(kGtkDisplayLibrary);
  if (library == nullptr) return Headless(LastLoadError());
  auto make = reinterpret_cast<DisplayDriverFactory>(GetProcAddress(library, kDisplayDriverFactory));
  if (make == nullptr) return Headless(LastLoadError());
  std::string error;
  std::unique_ptr<DisplayDriver> driver(make(&sink, &error));
  if (driver == nullptr) return Headless(error);
  return driver;
}

}  // namespace winport
