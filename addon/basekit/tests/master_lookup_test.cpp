/*
 * Checks instrument lookups by acode, code and name on small tables built for each test, and on
 * null, empty and inconsistent ones. The fixture's records carry deliberate irregularities, such
 * as a padded code, a code with a suffix and a padded lower-case name, which the tests use to
 * separate exact, prefix and trimmed matching. Calls with a leading `::` go through the exports,
 * which add null handling, buffer copying and the kind output.
 */
#include "master_lookup.h"

#include <gtest/gtest.h>

#include "addon/testing/master_tables.h"
#include "basekit/basekit.h"
#include "winport/base/text.h"

namespace basekit {
namespace {

using addon::testing::MasterTables;

class MasterLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing space in the code is deliberate: FindCodeByName returns it, while ACodeToCode
    // trims it.
    tables_.Add(addon::kStockLayout, 10005930, "005930 ", winport::cp949(u8"삼성전자"));
    tables_.Add(addon::kStockLayout, 10000660, "000660A", winport::cp949(u8"SK하이닉스"));
    tables_.Add(addon::kIndexLayout, 30001001, "0001", winport::cp949(u8"종합지수"));
    tables_.Add(addon::kFuturesLayout, 40000001, "10100000", "KOSPI200 F");
    tables_.Add(addon::kOptionsLayout, 50000001, "20100000", "KOSPI200 C");
    tables_.Add(addon::kUsLayout, 90000001, "DJI", "  dow jones\t");
    tables_.Add(addon::kStockListLayout, 70000001, "700001", winport::cp949(u8"목록종목"));
  }
  addon::tagMasterCode* master() { return tables_.master(); }
  MasterTables tables_;
};

TEST_F(MasterLookupTest, ByACodeChoosesTheTableByRangeWithExclusiveBounds) {
  struct Case {
    std::int32_t acode;
    std::optional<std::int16_t> kind;
  };
  // 70000001 is found in the stock list table, yet its kind is MASTER_STOCK. The rows with nullopt
  // must give no hit at all.
  const Case cases[] = {{10005930, addon::MASTER_STOCK},   {30001001, addon::MASTER_INDEX},
                        {40000001, addon::MASTER_FUTURES}, {50000001, addon::MASTER_OPTIONS},
                        {70000001, addon::MASTER_STOCK},   {90000001, addon::MASTER_US},
                        {30000000, std::nullopt},          {60000001, std::nullopt},
                        {10000001, std::nullopt}};
  for (const Case& c : cases) {
    const auto hit = FindMasterByACode(master(), c.acode);
    // After this check a hit implies an expected kind, so `*c.kind` below is valid.
    ASSERT_EQ(hit.has_value(), c.kind.has_value()) << c.acode;
    if (hit) {
      EXPECT_EQ(hit->kind(), *c.kind) << c.acode;
    }
  }
}

TEST_F(MasterLookupTest, TheListRangeIsReadFromItsOwnWiderRecords) {
  // The kind is MASTER_STOCK for ordinary stocks as well, so it cannot tell the two record forms
  // apart; the layout has to.
  EXPECT_EQ(FindNameByACode(master(), 70000001), winport::cp949(u8"목록종목"));
  EXPECT_EQ(ACodeToCode(master(), 70000001), "700001");
}

TEST_F(MasterLookupTest, ByCodeComparesTheKindsPrefixAndStopsAtZero) {
  // The stored code is "005930 "; its trailing space lies behind the six compared characters.
  EXPECT_EQ(CodeToACode(master(), "005930"), 10005930);
  EXPECT_EQ(CodeToACode(master(), "000660"), 10000660);  // six digits of "000660A"
  EXPECT_EQ(CodeToACode(master(), "00593"), -1);         // shorter than the stored code
  EXPECT_EQ(CodeToACode(master(), "0001"), 30001001);
  EXPECT_EQ(CodeToACode(master(), "10100000"), 40000001);
  EXPECT_EQ(CodeToACode(master(), "20100000"), 50000001);
  EXPECT_EQ(CodeToACode(master(), "DJI"), 90000001);
  EXPECT_EQ(CodeToACode(master(), "700001"), -1);  // the list range is not searched by code
  EXPECT_EQ(FindNameByCode(master(), "005930"), winport::cp949(u8"삼성전자"));
}

TEST_F(MasterLookupTest, ByKoreanNameFindsTheCodeInCp949) {
  // Names are compared as stored bytes, so the searched text must be in CP949 too.
  const auto hit = FindMasterByName(master(), winport::cp949(u8"종합지수"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind(), addon::MASTER_INDEX);
  EXPECT_EQ(FindCodeByName(master(), winport::cp949(u8"삼성전자")), "005930 ");
  // The beginning of a name is no match; the empty string stands for not found.
  EXPECT_EQ(FindCodeByName(master(), winport::cp949(u8"삼성")), "");
}

TEST_F(MasterLookupTest, ACodeToCodeTrimsTheCodeField) { EXPECT_EQ(ACodeToCode(master(), 10005930), "005930"); }

TEST_F(MasterLookupTest, NameTrimUpperCasesACopyOfTheStoredNameOnly) {
  // The stored "  dow jones\t" becomes "DOW JONES" before the comparison. The searched name is not
  // folded, which is why the lower-case form below finds nothing.
  EXPECT_EQ(ACodeByNameTrim(master(), "DOW JONES"), "90000001");
  EXPECT_EQ(ACodeByNameTrim(master(), "dow jones"), "");
  EXPECT_EQ(ACodeByNameTrim(master(), "KOSPI200 F"), "");  // futures are not searched
  // The host's table is left as the server sent it.
  EXPECT_EQ(FindNameByACode(master(), 90000001), "  dow jones\t");
  // This name is already upper case, so folding must leave its two-byte Korean characters
  // unchanged.
  EXPECT_EQ(ACodeByNameTrim(master(), winport::cp949(u8"SK하이닉스")), "10000660");
}

TEST_F(MasterLookupTest, ANameFillingItsRecordEndsAtTheRecordsEnd) {
  MasterTables tables;
  // The 200 characters leave no room for a zero. The index record has 100 bytes with the name at
  // 26, so 100 - 26 = 74 characters are read and nothing beyond the record.
  tables.Add(addon::kIndexLayout, 30000002, "0002", std::string(200, 'N'));
  EXPECT_EQ(FindNameByACode(tables.master(), 30000002), std::string(100 - 26, 'N'));
  EXPECT_EQ(ACodeByNameTrim(tables.master(), std::string(100 - 26, 'N')), "30000002");
}

TEST(MasterLookupMissing, NullMasterTablesAndLoginAreNotFound) {
  MasterTables empty;
  addon::tagMasterCode bad{};
  bad.stock.count = 3;  // a count without records
  // The pointer is not null but leads to no index records, so the negative count alone must stop
  // the search.
  bad.index.records = reinterpret_cast<unsigned char*>(&bad);
  bad.index.count = -1;
  // The cast gives all the list's elements one type, which the range-for needs to deduce it.
  for (addon::tagMasterCode* master : {static_cast<addon::tagMasterCode*>(nullptr), empty.master(), &bad}) {
    EXPECT_FALSE(FindMasterByCode(master, "005930"));
    EXPECT_FALSE(FindMasterByACode(master, 30001001));
    EXPECT_FALSE(FindMasterByName(master, "X"));
    EXPECT_EQ(CodeToACode(master, "005930"), -1);
    EXPECT_EQ(ACodeByNameTrim(master, "X"), "");
  }
  EXPECT_EQ(GetToday(nullptr), 0);
  // `bad` is value-initialised, so it has no login block.
  EXPECT_EQ(GetToday(&bad), 0);
}

TEST(MasterLookupToday, IsTheLoginBlocksServerDate) {
  MasterTables tables;
  // Both copies of the date get the same value, so the expectation holds whichever one is read.
  winport::little_endian::Store32(tables.login().bytes, addon::main_config::kServerDate.offset, 20260105);
  winport::little_endian::Store32(tables.login().bytes, addon::main_config::kServerDateAgain.offset, 20260105);
  EXPECT_EQ(GetToday(tables.master()),
            static_cast<std::int32_t>(winport::little_endian::Load32(
                tables.login().bytes, addon::main_config::kServerDateAgain.offset)));
  EXPECT_EQ(::GetToday(tables.master()), 20260105);
}

TEST(IsDigitTest, ExaminesTheFirstNCharacters) {
  struct Case {
    const char* text;
    int n;
    int expected;
  };
  // Only the first `n` characters count, so "12a" passes for 2. A text shorter than `n` fails, and
  // an `n` of 0 or less gives 0 instead of passing for want of characters.
  const Case cases[] = {{"12a", 2, 1}, {"12", 3, 0}, {"", 1, 0}, {"12", 0, 0}, {"12", -1, 0}, {"a1", 2, 0}};
  for (const Case& c : cases) EXPECT_EQ(IsDigit(c.text, c.n), c.expected) << c.text << " " << c.n;
  // A string_view must not be built from a null pointer, so the export has to answer this itself.
  EXPECT_EQ(::IsDigit(nullptr, 1), 0);
}

TEST_F(MasterLookupTest, ExportsCopyTextIntoTheCallersBufferAndSetTheKindOnlyOnAHit) {
  char out[5] = "????";
  // The return value is the full length of "KOSPI200 F", 10, although the five-byte buffer takes
  // only four characters and the zero. A caller can thus tell that the text was cut.
  EXPECT_EQ(::FindNameByACode(master(), 40000001, out, sizeof out), 10);
  EXPECT_STREQ(out, "KOSP");
  // The starting value of -7 would reveal a write on a miss.
  std::int16_t kind = -7;
  EXPECT_EQ(::FindMasterByCode(master(), "nothing", &kind), nullptr);
  EXPECT_EQ(kind, -7);
  EXPECT_NE(::FindMasterByCode(master(), "DJI", &kind), nullptr);
  EXPECT_EQ(kind, addon::MASTER_US);
  EXPECT_EQ(::CodeToACode(master(), nullptr), -1);
}

}  // namespace
}  // namespace basekit
