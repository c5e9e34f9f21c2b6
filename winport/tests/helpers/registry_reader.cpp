// Second process of the registry tests: reads or writes HKEY_CURRENT_USER in
// the sandbox that WINPORT_ROOT names.
//
//   registry_reader read <subkey> <name>              prints the text; exit 1 when missing
//   registry_reader write <subkey> <name> <text>      exit 1 when the write fails
//   registry_reader write-many <subkey> <prefix> <n>  writes <prefix>0 .. <prefix>n-1 = "<i>"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "winport/os/registry.h"

int main(int argc, char** argv) {
  using winport::HKEY_CURRENT_USER;
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "read" && argc == 4) {
    const std::optional<std::string> text =
        winport::RegReadText(HKEY_CURRENT_USER, argv[2], argv[3]);
    if (!text) return 1;
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
  }
  if (command == "write" && argc == 5) {
    return winport::RegWriteText(HKEY_CURRENT_USER, argv[2], argv[3], argv[4]) ? 0 : 1;
  }
  if (command == "write-many" && argc == 5) {
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      const std::string name = std::string(argv[3]) + std::to_string(i);
      if (!winport::RegWriteText(HKEY_CURRENT_USER, argv[2], name, std::to_string(i))) return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: registry_reader read|write|write-many ...\n");
  return 2;
}
