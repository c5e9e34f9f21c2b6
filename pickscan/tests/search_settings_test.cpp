// The gateway settings: defaults, values from the settings file, the debug
// variant and ports that cannot be.
#include "search_settings.h"

#include <gtest/gtest.h>

#include "search_fixture.h"

namespace pickscan {
namespace {

class SearchSettingsTest : public testing::SearchSandboxTest {};

TEST_F(SearchSettingsTest, DefaultsWithoutASettingsFile) {
  const SearchSettings settings = LoadSearchSettings();
  EXPECT_EQ(settings.gateway_port, 15000);
  EXPECT_FALSE(settings.use_debug_gateway);
  EXPECT_EQ(settings.GatewayHost(0), "127.0.0.1");
  EXPECT_EQ(settings.GatewayHost(1), "127.0.0.1");
}

TEST_F(SearchSettingsTest, ValuesComeFromTheFile) {
  const struct {
    const char* name;
    const char* debug;
    const char* port;
    const char* host1;
    std::uint16_t expected_port;
  } cases[] = {
      {"plain", "0", "16000", "gw-one", 16000},
      {"debug variant", "1", "15500", "gw-debug", 15500},
      {"port zero keeps the default", "0", "0", "gw-one", 15000},
      {"port too large keeps the default", "0", "65536", "gw-one", 15000},
      {"highest port", "0", "65535", "gw-one", 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting("Host1", "gw-one");
    SetSetting("Host1Debug", "gw-debug");
    SetSetting("Host2", "gw-two");
    SetSetting("Debug", c.debug);
    SetSetting("Port", c.port);
    const SearchSettings settings = LoadSearchSettings();
    EXPECT_EQ(settings.gateway_port, c.expected_port);
    EXPECT_EQ(settings.GatewayHost(0), c.host1);
    EXPECT_EQ(settings.GatewayHost(1), "gw-two");
  }
}

}  // namespace
}  // namespace pickscan
