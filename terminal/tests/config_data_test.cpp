// The settings of each firm and user in the store, with their defaults.
#include "terminal/userstore/config_data.h"

#include "userstore_fixture.h"

namespace terminal {
namespace {

using namespace terminal::testing;

// Loads the order settings, changes some, saves them and reads them back after a restart. Values
// live in the shared CConfigData while the store moves them to and from disk, so each check
// follows a load.
TEST_F(UserstoreTest, SettingsHaveDefaultsAndAreSavedPerUser) {
  CConfigData& config = CConfigData::Instance();
  ASSERT_EQ(store().LoadOrderConfigData(), 1);
  EXPECT_EQ(config.GetAutoDelete(), 0);
  EXPECT_EQ(config.GetPreserveTerm(), 3);
  config.SetBatchSquare(1);
  config.SetBatchSquarePriceType(4);
  config.SetAlarmAutoFile("C:\\wave\\auto.wav");
  config.SetPreserveTerm(6);
  ASSERT_EQ(store().SaveOrderConfigData(), 1);

  Restart();
  ASSERT_EQ(store().LoadOrderConfigData(), 1);
  EXPECT_EQ(config.GetBatchSquare(), 1);
  EXPECT_EQ(config.GetBatchSquarePriceType(), 4);
  EXPECT_EQ(config.GetAlarmAutoFile(), "C:\\wave\\auto.wav");
  EXPECT_EQ(config.GetPreserveTerm(), 6);

  // This user has saved nothing, so the load must put the default 0 over the 1 still held from the
  // first user.
  config.SetUserId("user2");
  ASSERT_EQ(store().LoadOrderConfigData(), 1);
  EXPECT_EQ(config.GetBatchSquare(), 0);
}

}  // namespace
}  // namespace terminal
