/*
 * Prepares the registry in a sandbox for each case and compares the answer of
 * IsTradeStationInstalled, an int of 1 or 0. The key under the current user alone decides it; one
 * under the local machine changes nothing.
 */
#include "bootline/tradestation_check.h"

#include <gtest/gtest.h>

#include "winport/os/registry.h"
#include "winport/testing/temp_sandbox.h"

namespace bootline {
namespace {

constexpr const char* kTradeStationKey = "Software\\Omega Research\\Common";

class TradeStationCheckTest : public winport::testing::TempSandboxTest {};

// A key left open would be an unfreed handle, which the ASan build reports.
TEST_F(TradeStationCheckTest, OnlyTheCurrentUsersKeyCounts) {
  struct Case {
    const char* name;
    bool user_key;
    bool machine_key;
    int expected;
  };
  static const Case kCases[] = {
      {"no key", false, false, 0},
      {"current user", true, false, 1},
      {"local machine only", false, true, 0},
      {"both", true, true, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share one sandbox, so both keys are cleared first. The results go unchecked,
    // because in the first case there is nothing to delete.
    winport::RegDeleteKey(winport::HKEY_CURRENT_USER, kTradeStationKey);
    winport::RegDeleteKey(winport::HKEY_LOCAL_MACHINE, kTradeStationKey);
    if (c.user_key) {
      ASSERT_TRUE(winport::RegWriteText(winport::HKEY_CURRENT_USER, kTradeStationKey, "Path", "C:\\TS"));
    }
    if (c.machine_key) {
      ASSERT_TRUE(winport::RegWriteText(winport::HKEY_LOCAL_MACHINE, kTradeStationKey, "Path", "C:\\TS"));
    }
    EXPECT_EQ(IsTradeStationInstalled(), c.expected);
  }
}

}  // namespace
}  // namespace bootline
