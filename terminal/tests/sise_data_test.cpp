// The quote cache.
#include "terminal/userstore/sise_data.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

// Adds, fills and deletes one code in the shared quote cache; a code that was not added takes no
// quote, and one without quotes has no class yet.
TEST(SiseDataTest, CacheAnswersEmptyForWhatItDoesNotHold) {
  CSiseDataManager& cache = CSiseDataManager::Instance();
  // The instance is shared, so anything left in it is cleared first.
  cache.Clear();
  EXPECT_EQ(cache.GetSiseDataList(), nullptr);
  EXPECT_EQ(cache.AddSiseData("101W3000"), 1);
  EXPECT_EQ(cache.AddSiseData("101W3000"), 0);
  EXPECT_EQ(cache.GetSiseClass("101W3000"), nullptr) << "no quote yet";
  EXPECT_EQ(cache.SetSiseData("101W3000", 7, "250.15"), 1);
  EXPECT_EQ(cache.SetSiseData("101W3000", 11, "1.00"), 0);
  EXPECT_EQ(cache.SetSiseData("NOSUCH", 0, "1.00"), 0);
  EXPECT_EQ(cache.GetSiseData("101W3000", 7), "250.15");
  EXPECT_EQ(cache.GetSiseData("101W3000", 0), "");
  EXPECT_EQ(cache.GetSiseData("NOSUCH", 0), "");
  EXPECT_NE(cache.GetSiseClass("101W3000"), nullptr);
  cache.DeleteSiseData("101W3000");
  // The second delete finds the code gone and must change nothing.
  cache.DeleteSiseData("101W3000");
  EXPECT_EQ(cache.GetSiseDataList(), nullptr);
}

}  // namespace
}  // namespace terminal
