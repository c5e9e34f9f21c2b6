/*
 * Reads and writes the add-on's stored settings and does two small conversions, a date to a day
 * number and the host's address to four bytes. The ini functions build their path from the folder
 * and the registry functions open and close their key within the call, so nothing is kept between
 * calls. Korean section and key names are converted to code page 949 before use, and a reader
 * finds a value only under the same names as its writer. A missing value comes back as a default,
 * while a failed write throws.
 */
#include "addon_settings.h"

#include <chrono>
#include <cstdio>

#include "winport/os/ini.h"
#include "winport/os/registry.h"
#include "winport/net/socket.h"
#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace basekit {

namespace {

constexpr char kAddonKey[] = "PloverSearchVelcor";

// No separator is added: "data\" gives "data\Pipit.ini", while "data" would give "dataPipit.ini".
std::string File(std::string_view folder, std::string_view name) { return std::string(folder) + std::string(name); }

void Write(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
  if (!winport::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
    throw winport::VclException(winport::Format("Cannot write %s", file.c_str()));
  }
}

// The add-on's subkey, created with its parent when missing.
winport::HKEY OpenSubkey(std::string_view subkey) {
  const std::string path = std::string(kAddonKey) + "\\" + std::string(subkey);
  winport::HKEY key = nullptr;
  // RegCreateKeyEx opens the key if it exists and creates it otherwise, so a first read needs no
  // separate setup. The caller owns the returned handle and must close it.
  const winport::LONG status = winport::RegCreateKeyEx(winport::HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                              winport::REG_OPTION_NON_VOLATILE, winport::KEY_ALL_ACCESS, nullptr,
                                              &key, nullptr);
  if (status != 0) throw winport::VclException(winport::Format("Failed to create key %s", path.c_str()));
  return key;
}

// Closes the key on each way out of a function, including the throws after the key was opened. A
// copy would close the same handle twice, so keep it as a single local. If OpenSubkey throws, no
// KeyCloser exists yet and nothing is closed.
struct KeyCloser {
  winport::HKEY key;
  ~KeyCloser() { winport::RegCloseKey(key); }
};

}  // namespace

// The amount stays text from end to end; it is neither parsed nor checked here.
std::string LoadPortfolioValueIni(std::string_view folder) {
  return winport::GetProfileText(winport::cp949(u8"Portfolio설정"), winport::cp949(u8"사용자"), "100000000",
                                 File(folder, "Portfolio.ini"));
}

// Section and key must stay the same as in LoadPortfolioValueIni, or the saved value would no
// longer be found.
void SavePortfolioValueIni(std::string_view folder, std::string_view value) {
  Write(File(folder, "Portfolio.ini"), winport::cp949(u8"Portfolio설정"), winport::cp949(u8"사용자"),
        std::string(value));
}

PipitSettings LoadPipitIni(std::string_view folder) {
  const winport::ProfileSnapshot ini(File(folder, "Pipit.ini"));
  const std::string section = winport::cp949(u8"Pipit설정");
  // Any number but 0 counts as on, and a missing key reads as 1, so the switches are on by
  // default.
  const auto flag = [&](std::u8string_view key) { return ini.Int(section, winport::cp949(key), 1) != 0; };
  PipitSettings settings;
  settings.kind = ini.Int(section, winport::cp949(u8"종류"), 0);
  settings.exclude_managed = flag(u8"관리종목제외");
  settings.exclude_preferred = flag(u8"우선주제외");
  // The switch and the amount are separate keys folded into one number. With the switch on and
  // 5000 stored the result is 5000, with both missing it is 1000, and with the switch at 0 it is 0
  // whatever amount is stored.
  settings.volume_threshold = flag(u8"거래량") ? ini.Int(section, winport::cp949(u8"천주"), 1000) : 0;
  settings.five_day_average = flag(u8"5일이평보기");
  return settings;
}

void SetBackColor(std::string_view folder, std::int32_t colour) {
  Write(File(folder, "BKColor.ini"), winport::cp949(u8"Pipit설정"), "BKColor", std::to_string(colour));
}

// A missing value gives 0, which a caller cannot tell from a stored 0.
std::int32_t GetBackGroundColor(std::string_view folder) {
  const std::string file = File(folder, "BKColor.ini");
  return static_cast<std::int32_t>(
      winport::GetPrivateProfileInt(winport::cp949(u8"Pipit설정").c_str(), "BKColor", 0, file.c_str()));
}

std::string GetRegValue1(std::string_view subkey, std::string_view name, std::string_view def) {
  const KeyCloser key{OpenSubkey(subkey)};
  const std::string value_name(name);
  winport::DWORD type = 0;
  winport::DWORD size = 0;
  // The first query passes no buffer and only learns the type and the size in bytes. A failure
  // here, as for a missing value, gives the default before the type is looked at.
  if (winport::RegQueryValueEx(key.key, value_name.c_str(), nullptr, &type, nullptr, &size) != 0) {
    return std::string(def);
  }
  if (type != winport::REG_SZ && type != winport::REG_EXPAND_SZ) {
    throw winport::VclException(winport::Format("Invalid data type for '%s'", value_name.c_str()));
  }
  std::string value(size, '\0');
  if (winport::RegQueryValueEx(key.key, value_name.c_str(), nullptr, &type,
                               reinterpret_cast<winport::BYTE*>(value.data()), &size) != 0) {
    return std::string(def);
  }
  // The stored size normally counts the terminating zero: "abc" takes 4 bytes, so the text is cut
  // back to 3. Without this cut the zero would stay in the string and an empty value would not
  // compare as empty.
  value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
  return value.empty() ? std::string(def) : value;
}

void SetRegValue1(std::string_view subkey, std::string_view name, std::string_view value) {
  const KeyCloser key{OpenSubkey(subkey)};
  const std::string text(value);
  // The size includes the terminating zero, as REG_SZ data requires.
  if (winport::RegSetValueEx(key.key, std::string(name).c_str(), 0, winport::REG_SZ,
                             reinterpret_cast<const winport::BYTE*>(text.c_str()),
                             static_cast<winport::DWORD>(text.size() + 1)) != 0) {
    throw winport::VclException(winport::Format("Failed to set data for '%s'", std::string(name).c_str()));
  }
}

std::int32_t ChangeDate(std::int32_t yyyymmdd) {
  // The limits themselves pass this test, but 19000000 and 21000000 have month 0 and so throw
  // below.
  if (yyyymmdd < 19000000 || yyyymmdd > 21000000) return -1;
  using namespace std::chrono;
  const year_month_day date{year(yyyymmdd / 10000), month(static_cast<unsigned>(yyyymmdd % 10000 / 100)),
                            day(static_cast<unsigned>(yyyymmdd % 100))};
  if (!date.ok()) throw winport::VclException(winport::Format("'%d' is not a valid date", yyyymmdd));
  // The digits are split by division: 20000101 becomes year 2000, month 1, day 1 and gives 36526,
  // and 19000101 gives 2.
  return static_cast<std::int32_t>((sys_days(date) - sys_days(1899y / December / 30)).count());
}

std::optional<std::array<std::uint8_t, 4>> GetLocalIP() {
  const auto address = winport::ResolveHostIPv4(winport::GetHostName());
  if (!address) return std::nullopt;
  unsigned parts[4] = {};
  // All four numbers must be read; a text with fewer gives no address rather than a partly filled
  // one.
  if (std::sscanf(address->c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) {
    return std::nullopt;
  }
  return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                                     static_cast<std::uint8_t>(parts[2]), static_cast<std::uint8_t>(parts[3])};
}

}  // namespace basekit
