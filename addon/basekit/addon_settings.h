// The add-on's small settings: the portfolio value (Portfolio.ini), the
// screening view's settings (Pipit.ini) and background colour (BKColor.ini),
// text values under the add-on's own key of the current user's registry,
// and two utilities (a yyyymmdd date as a day number, the local IPv4
// address).  Every file function takes the folder, ending in a separator,
// and appends the file's name; a missing file gives the defaults.  Writes
// replace the file atomically (winport/os/ini.h) and fail with VclException.
#ifndef BASEKIT_ADDON_SETTINGS_H_
#define BASEKIT_ADDON_SETTINGS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace basekit {

std::string LoadPortfolioValueIni(std::string_view folder);
void SavePortfolioValueIni(std::string_view folder, std::string_view value);

struct PipitSettings {
  std::int32_t kind = 0;
  bool exclude_managed = true;
  bool exclude_preferred = true;
  std::int32_t volume_threshold = 1000;  // thousands of shares; 0 with the volume filter off
  bool five_day_average = true;
};
PipitSettings LoadPipitIni(std::string_view folder);

void SetBackColor(std::string_view folder, std::int32_t colour);
std::int32_t GetBackGroundColor(std::string_view folder);

// HKEY_CURRENT_USER\PloverSearchVelcor\<subkey>; both keys are created when
// missing, also for a read.  An empty or missing value gives `def`; a value
// of another type raises VclException.
std::string GetRegValue1(std::string_view subkey, std::string_view name, std::string_view def);
void SetRegValue1(std::string_view subkey, std::string_view name, std::string_view value);

// Days from 30 December 1899; -1 outside 19,000,000..21,000,000; an
// impossible month or day raises VclException.
std::int32_t ChangeDate(std::int32_t yyyymmdd);

// The four bytes of this machine's last IPv4 address.
std::optional<std::array<std::uint8_t, 4>> GetLocalIP();

}  // namespace basekit

#endif  // BASEKIT_ADDON_SETTINGS_H_
