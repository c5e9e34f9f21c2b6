/*
 * Loading fills a SearchSettings field by field, handing each host lookup the field's own initial
 * value as its default. GatewayHost later picks among the three hosts by index and debug flag.
 */
#include "search_settings.h"

#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/os/process.h"

namespace pickscan {

namespace {

constexpr const char* kSection = "Gateway";

}  // namespace

const std::string& SearchSettings::GatewayHost(int index) const {
  // Any index but 1 gives host 1 or its debug variant; the flag has no effect on host 2.
  if (index == 1) return gateway_host2;
  return use_debug_gateway ? gateway_host1_debug : gateway_host1;
}

SearchSettings LoadSearchSettings(const std::filesystem::path& host_folder) {
  SearchSettings settings;
  settings.gateway_host1 = winport::GetProfileText(kSection, "Host1", settings.gateway_host1, kSettingsFile);
  settings.gateway_host1_debug =
      winport::GetProfileText(kSection, "Host1Debug", settings.gateway_host1_debug, kSettingsFile);
  settings.gateway_host2 = winport::GetProfileText(kSection, "Host2", settings.gateway_host2, kSettingsFile);
  settings.use_debug_gateway = winport::FindEntryIgnoringCase(host_folder, "Debug").has_value();
  const int port = static_cast<int>(
      winport::GetPrivateProfileInt(kSection, "Port", kDefaultGatewayPort, kSettingsFile));
  // Checked while still an int, because the narrowing cast would wrap: 65537 would become port 1.
  if (port >= 1 && port <= 65535) settings.gateway_port = static_cast<std::uint16_t>(port);
  return settings;
}

SearchSettings LoadSearchSettings() {
  return LoadSearchSettings(std::filesystem::path(winport::GetModuleFileName()).parent_path());
}

}  // namespace pickscan
