/*
 * Checks that the stock file readers accept whole records only and keep names that fill their
 * field.
 */
#include "master_files.h"

#include <gtest/gtest.h>

#include "addon/testing/master_tables.h"

namespace quotehub {
namespace {

TEST(MasterFilesTest, ReadersRefuseFilesOfPartRecords) {
  // One byte more than a whole record: 34 against 7 + 26 = 33, and 113 against 112.
  EXPECT_FALSE(ReadStockCodeFile(std::string(34, 'x')));
  EXPECT_FALSE(ReadStockMasterFile(std::string(113, 'x')));
  EXPECT_EQ(ReadStockCodeFile(std::string())->size(), 0u);
}

TEST(MasterFilesTest, ANameFillingItsFieldIsReadWithoutATerminator) {
  const std::string record = "1234567" + std::string(26, 'N');
  const auto entries = ReadStockCodeFile(record + record);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].code, "1234567");
  EXPECT_EQ((*entries)[1].name, std::string(26, 'N'));
}

}  // namespace
}  // namespace quotehub
