#include "app/netbios_mac.h"

#include <climits>
#include <cstdio>
#include <optional>

#include "winport/os/file_system.h"

namespace bootline {

namespace {

// The first line of a host file, without its line end.
std::optional<std::string> FirstLine(const std::filesystem::path& file) {
  const winport::FileResult<std::string> text =
      winport::GetFileSystem().ReadWholeFile(file, winport::FileMode::kShared);
  if (!text.ok() || text->empty()) return std::nullopt;
  return text->substr(0, text->find('\n'));
}

// "aa:bb:cc:dd:ee:ff" as twelve hex digits; nullopt for anything else and for
// the all-zero address a loopback interface has.
std::optional<std::string> AdapterAddress(const std::string& text) {
  unsigned bytes[6];
  char end;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                  &bytes[4], &bytes[5], &end) != 6) {
    return std::nullopt;
  }
  char digits[13];
  std::snprintf(digits, sizeof digits, "%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4], bytes[5]);
  if (std::string(digits) == "000000000000") return std::nullopt;
  return std::string(digits);
}

}  // namespace

int GetNetbiosMac(std::string* mac, const std::filesystem::path& interfaces) {
  std::optional<std::string> best;
  long best_index = LONG_MAX;
  // The file layer reads files; listing the interfaces' folder is the one
  // step it has no call for.
  std::error_code error;
  for (std::filesystem::directory_iterator it(interfaces, error), end; !error && it != end; it.increment(error)) {
    const auto address = FirstLine(it->path() / "address");
    const auto index = FirstLine(it->path() / "ifindex");
    if (!address || !index) continue;
    const auto adapter = AdapterAddress(*address);
    const long number = std::strtol(index->c_str(), nullptr, 10);
    if (adapter && number < best_index) {
      best = adapter;
      best_index = number;
    }
  }
  *mac = best.value_or("000000000000");
  return best ? 1 : 0;
}

}  // namespace bootline
