// Portfolio entries: line splitting, the list operations' orders, and
// Portfolio.dat round trips in a sandbox, through the exports as the host
// calls them.
#include "portfolio.h"

#include <gtest/gtest.h>

#include <memory>

#include "basekit/basekit.h"
#include "winport/os/file.h"
#include "winport/os/path.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/temp_sandbox.h"

namespace basekit {
namespace {

// Each line goes through both the C++ function and the host's export, so the two are held to the
// same answers.
TEST(SplitFields, TakesFiveBarEndedFields) {
  struct Case {
    const char* line;
    PortfolioEntry fields;
  };
  // A field counts only once its bar has been reached, so "12" yields nothing and "7|8|" leaves
  // the last three fields zero. Text that is not a whole number becomes 0 without shifting the
  // others: in the third line x and the line feed give 0, 9 and 10 land in fields four and five,
  // and the 11 is dropped. A number too large for 32 bits becomes 0 rather than being clamped, and
  // one plus sign is accepted but "+-1" is not.
  for (const Case& c : std::vector<Case>{{"1|2|3|4|5|", {1, 2, 3, 4, 5}},
                                         {"7|8|", {7, 8, 0, 0, 0}},
                                         {"-3|x|\n|9|10|11|", {-3, 0, 0, 9, 10}},
                                         {"12", {0, 0, 0, 0, 0}},
                                         {"99999999999|4|", {0, 4, 0, 0, 0}},
                                         {"+5|+0|+-1|-2|+|", {5, 0, 0, -2, 0}}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitFields(c.line), c.fields);
    // Starting from -1 exposes an output the export fails to write, since the expected value of an
    // absent field is 0.
    std::int32_t f[5] = {-1, -1, -1, -1, -1};
    ::ParsingPortFolioData(c.line, &f[0], &f[1], &f[2], &f[3], &f[4]);
    EXPECT_EQ((PortfolioEntry{f[0], f[1], f[2], f[3], f[4]}), c.fields);
  }
}

// Entries owned by the test, handed out as the host's lists hold them.
class Entries {
 public:
  // Each entry has its own heap allocation, so the returned pointer stays valid while the vector
  // grows.
  PortfolioEntry* Make(PortfolioEntry fields) {
    owned_.push_back(std::make_unique<PortfolioEntry>(fields));
    return owned_.back().get();
  }
  // Entries that a load created belong to the caller.
  void Adopt(const EntryList& list) {
    // The raw pointers become owned here, so a loaded list may be adopted only once; a second time
    // would delete its entries twice.
    for (PortfolioEntry* entry : list) owned_.emplace_back(entry);
  }

 private:
  std::vector<std::unique_ptr<PortfolioEntry>> owned_;
};

// Field one is the key, which is enough to check order and membership.
std::vector<std::int32_t> Keys(const EntryList& list) {
  std::vector<std::int32_t> keys;
  for (const PortfolioEntry* entry : list) keys.push_back((*entry)[0]);
  return keys;
}

TEST(PortfolioLists, InsertPutsTheAddedEntriesFirstInReverse) {
  Entries entries;
  const EntryList old_list{entries.Make({1}), entries.Make({2})};
  const EntryList added{entries.Make({7}), entries.Make({8})};
  // The leftover 99 shows that the result list is replaced, not appended to.
  EntryList result{entries.Make({99})};
  ::InsertPortFolio(&old_list, &added, &result);
  EXPECT_EQ(Keys(result), (std::vector<std::int32_t>{8, 7, 1, 2}));
  EXPECT_EQ(result[2], old_list[0]) << "pointers move, entries are not copied";
}

// The removed entry {5, 9} equals neither {5, 1} nor {5, 2}, yet both go: only the first field is
// compared. The old list shrinks as well as the result being filled, which is why it is not const
// here.
TEST(PortfolioLists, DeleteRemovesEveryEntryOfARemovedKey) {
  Entries entries;
  EntryList old_list{entries.Make({1}), entries.Make({5, 1}), entries.Make({5, 2}), entries.Make({3})};
  const EntryList removed{entries.Make({5, 9})};
  EntryList result;
  ::DeletePortFolio(&old_list, &removed, &result);
  EXPECT_EQ(Keys(old_list), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(Keys(result), (std::vector<std::int32_t>{1, 3}));
}

class PortfolioFileTest : public winport::testing::TempSandboxTest {
 protected:
  static constexpr char kFolder[] = "C:\\addon\\data\\";
};

// Saving writes the last entry first and loading reverses the lines again, so the two reversals
// cancel out. Changing the order on one side alone would flip the list on each save and load.
TEST_F(PortfolioFileTest, SavingAndLoadingKeepsTheEntryOrder) {
  Entries entries;
  const EntryList saved{entries.Make({1, 2, 3, 4, 5}), entries.Make({6, -7, 8, 9, 10})};
  LineList lines;
  ::SavePortFolioFile(kFolder, &saved, &lines);
  EXPECT_EQ(lines, (LineList{"6|-7|8|9|10|", "1|2|3|4|5|"}));
  // In the file each line ends with CR LF, the last one included, while the returned lines carry
  // no line end.
  EXPECT_EQ(winport::ReadWholeFile("C:\\addon\\data\\Portfolio.dat").value(), "6|-7|8|9|10|\r\n1|2|3|4|5|\r\n");

  LineList read_lines;
  EntryList loaded;
  ::LoadPortFolioFile(kFolder, &read_lines, &loaded);
  entries.Adopt(loaded);
  EXPECT_EQ(read_lines, lines);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(*loaded[0], *saved[0]);
  EXPECT_EQ(*loaded[1], *saved[1]);
}

TEST_F(PortfolioFileTest, CrLfALoneLfAndALoneCrEachEndALine) {
  ASSERT_TRUE(winport::CreateFolders(kFolder).ok());
  // The LF ends the "+11" line and the CR LF right after it ends an empty one, which is kept as a
  // line. The final "12|" counts although nothing ends it.
  ASSERT_TRUE(winport::WriteFileAtomically("C:\\addon\\data\\Portfolio.dat",
                                           "1|2|3|4|5|\r6|7|8|9|10|\r\n+11|1|1|1|1|\n\r\n12|",
                                           winport::FileMode::kShared)
                  .ok());
  Entries entries;
  LineList lines;
  EntryList loaded;
  ::LoadPortFolioFile(kFolder, &lines, &loaded);
  entries.Adopt(loaded);
  EXPECT_EQ(lines, (LineList{"1|2|3|4|5|", "6|7|8|9|10|", "+11|1|1|1|1|", "", "12|"}));
  // The empty line makes no entry, otherwise a key 0 would stand between 12 and 11.
  EXPECT_EQ(Keys(loaded), (std::vector<std::int32_t>{12, 11, 6, 1}));
}

TEST_F(PortfolioFileTest, NoEntriesLeaveNoFileAndAMissingFileLeavesTheLists) {
  Entries entries;
  const EntryList one{entries.Make({1})};
  LineList lines;
  ::SavePortFolioFile(kFolder, &one, &lines);
  ASSERT_TRUE(winport::IsFile("C:\\addon\\data\\Portfolio.dat"));
  // Saving an empty list has to remove the earlier file; if it stayed, the next load would bring
  // the deleted entry back.
  const EntryList none;
  ::SavePortFolioFile(kFolder, &none, &lines);
  EXPECT_FALSE(winport::IsFile("C:\\addon\\data\\Portfolio.dat"));

  LineList kept{"kept"};
  EntryList kept_entries{entries.Make({4})};
  ::LoadPortFolioFile(kFolder, &kept, &kept_entries);
  EXPECT_EQ(kept, LineList{"kept"});
  EXPECT_EQ(Keys(kept_entries), std::vector<std::int32_t>{4});
}

TEST_F(PortfolioFileTest, AFailedRenameKeepsTheOldFileWhole) {
  Entries entries;
  const EntryList first{entries.Make({1, 1, 1, 1, 1})};
  LineList lines;
  ASSERT_TRUE(SavePortFolioFile(kFolder, first, lines).ok());
  // Installed only after the first save, so that one reaches the disk normally and leaves an old
  // file to protect. The failing target is the mapped path, the one the file system really sees.
  auto faulty = std::make_shared<winport::testing::FaultyFileSystem>();
  faulty->FailRenameOnto(winport::MapPath("C:\\addon\\data\\Portfolio.dat"));
  const winport::testing::ScopedFileSystem scoped(faulty);
  const EntryList second{entries.Make({2, 2, 2, 2, 2}), entries.Make({3})};
  EXPECT_FALSE(SavePortFolioFile(kFolder, second, lines).ok());
  // The old content survives only if the new one is written elsewhere and then renamed over it.
  EXPECT_EQ(winport::ReadWholeFile("C:\\addon\\data\\Portfolio.dat").value(), "1|1|1|1|1|\r\n");
}

}  // namespace
}  // namespace basekit
