// The gateway settings: defaults, values from the settings file, the debug
// variant chosen by "Debug" beside the host program, and ports that cannot be.
#include "search_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "search_fixture.h"

namespace pickscan {
namespace {

class SearchSettingsTest : public testing::SearchSandboxTest {
 protected:
  // Stands for the host program's folder.
  std::filesystem::path HostFolder() const { return root() / "host"; }
};

TEST_F(SearchSettingsTest, DefaultsWithoutASettingsFile) {
  const SearchSettings settings = LoadSearchSettings(HostFolder());
  EXPECT_EQ(settings.gateway_port, 15000);
  EXPECT_FALSE(settings.use_debug_gateway);
  EXPECT_EQ(settings.GatewayHost(0), "127.0.0.1");
  EXPECT_EQ(settings.GatewayHost(1), "127.0.0.1");
}

TEST_F(SearchSettingsTest, ValuesComeFromTheFile) {
  enum class Beside { kNothing, kDebugFile, kDebugFolder, kLowerCaseFile };
  const struct {
    const char* name;
    Beside beside;  // what lies beside the host program
    const char* port;
    const char* host1;
    std::uint16_t expected_port;
  } cases[] = {
      {"plain", Beside::kNothing, "16000", "gw-one", 16000},
      {"debug variant by a file", Beside::kDebugFile, "15500", "gw-debug", 15500},
      {"debug variant by a folder", Beside::kDebugFolder, "15500", "gw-debug", 15500},
      {"debug variant by a file in any case", Beside::kLowerCaseFile, "15500", "gw-debug", 15500},
      {"port zero keeps the default", Beside::kNothing, "0", "gw-one", 15000},
      {"port too large keeps the default", Beside::kNothing, "65536", "gw-one", 15000},
      {"highest port", Beside::kNothing, "65535", "gw-one", 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(HostFolder());
    std::filesystem::create_directories(HostFolder());
    if (c.beside == Beside::kDebugFile) WriteHostFile("host/Debug", "");
    if (c.beside == Beside::kLowerCaseFile) WriteHostFile("host/debug", "");
    if (c.beside == Beside::kDebugFolder) std::filesystem::create_directories(HostFolder() / "Debug");
    SetSetting("Host1", "gw-one");
    SetSetting("Host1Debug", "gw-debug");
    SetSetting("Host2", "gw-two");
    // The ini key that once chose the variant no longer does.
    SetSetting("Debug", "1");
    SetSetting("Port", c.port);
    const SearchSettings settings = LoadSearchSettings(HostFolder());
    EXPECT_EQ(settings.gateway_port, c.expected_port);
    EXPECT_EQ(settings.GatewayHost(0), c.host1);
    EXPECT_EQ(settings.GatewayHost(1), "gw-two");
  }
}

}  // namespace
}  // namespace pickscan
