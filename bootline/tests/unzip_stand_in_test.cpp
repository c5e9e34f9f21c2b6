// The unzip stand-in as the launcher binds it (CUnzipDll): where the entries
// go, the entries and zips it refuses without writing anything of them, and
// files that cannot be read or written, with nothing half-written left.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "install/zip_extract.h"
#include "sandbox.h"
#include "testing/zip_maker.h"
#include "winport/testing/faulty_file_system.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;

class UnzipStandInTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Made before every test, because Written() walks this folder and the iterator throws if it is
    // missing.
    fs::create_directories(Target());
    ASSERT_TRUE(unzip_.Load());
  }
  fs::path Target() const { return root() / "C/target"; }
  fs::path Zip() const { return root() / "C/in.zip"; }

  // Unpacks C:\in.zip into C:\target; the library's result.
  int Extract(std::uint64_t limit = kDefaultUnzipEntryLimit) {
    unzip_.Extract("C:\\in.zip", "C:\\target", limit);
    return unzip_.last_result();
  }
  // The files below the target folder, relative to it.
  std::vector<std::string> Written() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Target())) {
      // Folders are left out, so a test that cares about a stray empty folder has to look for it
      // itself.
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(Target()).string());
    }
    // The iterator gives files in no fixed order; sorting lets tests compare against a plain list.
    std::sort(files.begin(), files.end());
    return files;
  }
  void EmptyTarget() {
    fs::remove_all(Target());
    fs::create_directories(Target());
  }

  CUnzipDll unzip_;
};

TEST_F(UnzipStandInTest, EntriesGoToTheGivenFolderAndTheCurrentFolderStays) {
  fs::create_directories(root() / "C/elsewhere");
  // The current folder is moved away from the target, so an entry unpacked relative to it would
  // turn up in C:\elsewhere.
  ASSERT_TRUE(winport::SetCurrentDirectory("C:\\elsewhere"));
  testing::MakeZip(Zip(), {{"a.txt", "A"}, {"sub/b.txt", "B"}});
  EXPECT_EQ(Extract(), 2);
  EXPECT_EQ(Written(), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  EXPECT_TRUE(fs::is_empty(root() / "C/elsewhere"));
  EXPECT_EQ(winport::GetCurrentDirectory(), "C:\\elsewhere");
  EXPECT_TRUE(unzip_.error_boxes().empty());
}

TEST_F(UnzipStandInTest, AnEmptyFileIsAnEmptyArchive) {
  // A file of zero bytes lacks even the end record that an empty zip has. It still counts as an
  // archive without entries and brings up no error box.
  WriteHostFile("C/in.zip", "");
  EXPECT_EQ(Extract(), 0);
  EXPECT_TRUE(unzip_.error_boxes().empty());
  EXPECT_TRUE(Written().empty());
}

// The name buffer holds 1023 bytes and the terminating zero.
TEST_F(UnzipStandInTest, NamesThatFillTheNameBufferAreRefused) {
  struct Case {
    std::size_t length;
    bool written;
  };
  const Case cases[] = {{1023, true}, {1024, false}, {4000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EmptyTarget();
    // Builds the name from folders of 199 letters, as host file systems limit a single path part,
    // commonly to 255 bytes. For 1023 the loop stops at 1000 and 23 letters follow; for 1024 it is
    // 24 letters; for 4000 it stops at 3800 and 200 follow.
    std::string name;
    while (name.size() + 200 < c.length) name += std::string(199, 'd') + "/";
    name += std::string(c.length - name.size(), 'f');
    testing::MakeZip(Zip(), {{name, "long"}, {"ok.txt", "fine"}});
    Extract();
    if (c.written) {
      EXPECT_EQ(Written(), (std::vector<std::string>{name, "ok.txt"}));
      EXPECT_TRUE(unzip_.error_boxes().empty());
    } else {
      // A refused entry does not end the run: the next one is still unpacked.
      EXPECT_EQ(Written(), std::vector<std::string>{"ok.txt"});
      // The name is refused before its folders are made, so not even the first of them exists.
      EXPECT_FALSE(fs::exists(Target() / std::string(199, 'd')));
      EXPECT_EQ(unzip_.error_boxes(),
                std::vector<std::string>{"Zip error 2:\nrefused entry with a name of " + std::to_string(c.length) +
                                         " bytes"});
    }
  }
}

TEST_F(UnzipStandInTest, EntriesPastTheBoundAreRefused) {
  const std::string one_megabyte(1 << 20, '\0');
  struct Case {
    const char* name;
    std::uint64_t limit;
    bool crafted;  // a directory that claims the size, else real content
    std::uint64_t size;
    bool written;
  };
  // The bound itself is allowed: 1048576 bytes pass a limit of 1 << 20, and 1048577 are refused.
  const Case cases[] = {
      {"claims one byte past the default bound", kDefaultUnzipEntryLimit, true, kDefaultUnzipEntryLimit + 1, false},
      {"claims four gigabytes", kDefaultUnzipEntryLimit, true, 0xFFFFFFFFu, false},
      {"exactly the bound", 1 << 20, false, 1 << 20, true},
      {"one byte past the bound", 1 << 20, false, (1 << 20) + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyTarget();
    if (c.crafted) {
      // The entry holds a single byte but declares c.size, so the refusal goes by the declared
      // size, and the test needs no gigabytes of real data.
      testing::MakeZipDeclaring(Zip(), {{"big.bin", "x", c.size}, {"ok.txt", "fine", 4}});
    } else {
      testing::MakeZip(Zip(), {{"big.bin", std::string(c.size, '\0')}, {"ok.txt", "fine"}});
    }
    Extract(c.limit);
    if (c.written) {
      EXPECT_EQ(Written(), (std::vector<std::string>{"big.bin", "ok.txt"}));
      EXPECT_EQ(fs::file_size(Target() / "big.bin"), c.size);
      EXPECT_TRUE(unzip_.error_boxes().empty());
    } else {
      EXPECT_EQ(Written(), std::vector<std::string>{"ok.txt"});
      EXPECT_EQ(unzip_.error_boxes(), std::vector<std::string>{"Zip error 5:\nrefused entry big.bin of " +
                                                               std::to_string(c.size) + " bytes"});
    }
  }
}

TEST_F(UnzipStandInTest, AZipThatPassesTheFreeSpaceWritesNothing) {
  // Entries that each claim almost four gigabytes, enough of them to pass
  // the free space, behind one small real entry.
  constexpr std::uint64_t kClaim = 0xFFFFFFFEu;
  const std::uint64_t free_space = fs::space(Target()).available;
  std::vector<testing::DeclaredEntry> entries{{"small.txt", "hi", 2}};
  // Adds claims until their sum passes the free space. With 10,000,000,000 bytes free, entries are
  // added at 0, 4294967294 and 8589934588, and the three together claim 12,884,901,882.
  for (std::uint64_t claimed = 0; claimed <= free_space; claimed += kClaim) {
    entries.push_back({"part" + std::to_string(entries.size()) + ".bin", "x", kClaim});
  }
  testing::MakeZipDeclaring(Zip(), entries);
  // The largest possible limit takes the bound on single entries out of play, so only the total
  // can cause the refusal.
  EXPECT_EQ(Extract(UINT64_MAX), 0);
  // small.txt comes first and would fit, yet it is not written either: the total is checked before
  // the first entry is unpacked.
  EXPECT_TRUE(Written().empty());
  ASSERT_EQ(unzip_.error_boxes().size(), 1u);
  EXPECT_TRUE(unzip_.error_boxes()[0].starts_with("Zip error 6:\n")) << unzip_.error_boxes()[0];
}

TEST_F(UnzipStandInTest, FilesThatCannotBeReadOrWrittenLoseNothingAndSayWhy) {
  using winport::testing::FaultyFileSystem;
  struct Case {
    const char* name;
    std::function<void(FaultyFileSystem&, const fs::path& target, const fs::path& zip)> fault;
    int result;
    std::vector<std::string> written;
    std::vector<std::string> boxes;  // how each box starts, in order
    const char* reason;              // what each box ends with
  };
  // With 1000 bytes left, a.txt takes one and big.bin fails partway through its 100000. The disk
  // then stays full, so even the one byte of c.txt fails. A failed rename concerns only big.bin,
  // so the other two entries are written and the result is 2.
  const Case cases[] = {
      {"the disk is full", [](auto& f, auto& target, auto&) { f.FillDiskAfter(target, 0); }, 0, {},
       {"Zip error 3:\ncannot write a.txt (write ", "Zip error 3:\ncannot write big.bin (write ",
        "Zip error 3:\ncannot write c.txt (write "},
       "No space left on device)"},
      {"the disk fills inside an entry", [](auto& f, auto& target, auto&) { f.FillDiskAfter(target, 1000); }, 1,
       {"a.txt"}, {"Zip error 3:\ncannot write big.bin (write ", "Zip error 3:\ncannot write c.txt (write "},
       "No space left on device)"},
      {"a rename fails", [](auto& f, auto& target, auto&) { f.FailRenameOnto(target / "big.bin"); }, 2,
       {"a.txt", "c.txt"}, {"Zip error 3:\ncannot write big.bin (rename "}, "Input/output error)"},
      {"the zip cannot be read", [](auto& f, auto&, auto& zip) { f.MakeUnreadable(zip); }, 0, {},
       {"Zip error 1:\ncannot open C:\\in.zip (open "}, "Permission denied)"},
  };
  testing::MakeZip(Zip(), {{"a.txt", "A"}, {"big.bin", std::string(100000, 'b')}, {"c.txt", "C"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyTarget();
    {
      // The inner block ends the fault before the results are checked, and EmptyTarget has run
      // before it starts, so only the extraction meets the faulty file system.
      const auto faults = std::make_shared<FaultyFileSystem>();
      const winport::testing::ScopedFileSystem installed(faults);
      c.fault(*faults, Target(), Zip());
      EXPECT_EQ(Extract(), c.result);
    }
    // Only whole entries are left, and no side file.
    EXPECT_EQ(Written(), c.written);
    for (const std::string& file : c.written) {
      // big.bin is in no case's list of written files, so the content is either "A" or "C".
      EXPECT_EQ(ReadHostFile("C/target/" + file), file == "a.txt" ? "A" : "C");
    }
    // Must stop on a mismatch, since the loop below indexes both lists by the same count.
    ASSERT_EQ(unzip_.error_boxes().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      const std::string& box = unzip_.error_boxes()[i];
      // Only the start and the end of a box are compared; the details between them are left open,
      // and the whole text is printed on failure.
      EXPECT_TRUE(box.starts_with(c.boxes[i]) && box.ends_with(c.reason)) << box;
    }
  }
}

}  // namespace
}  // namespace bootline
