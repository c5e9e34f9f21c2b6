/*
 * Checks the steps that take a file list apart: text into lines, a line into path, CRC and size by
 * fixed columns, a path into its place under one of the install folders, and entries into a queue
 * without repeats. The CRC of a file depends on its listed size: it covers the bytes up to that
 * size, padded with 0x1A to a multiple of 1024.
 */
#include "install/resource_list.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "sandbox.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

using namespace std::string_literals;

InstallFolders Folders() {
  return {"C:\\Quillon\\Bin", "C:\\Quillon", "C:\\VelcorCommon"};
}

// A list line as the server writes it: path, CRC and size in their columns.
std::string Line(std::string_view path, std::string_view crc, std::uint64_t size) {
  // The columns of 64, 8 and 12 make 84. The precisions are needed because a string_view need not
  // end in a zero; a path over 64 bytes is not cut and would push the other columns to the right.
  return winport::Format("%-64.*s%-8.*s%12llu", static_cast<int>(path.size()), path.data(),
                         static_cast<int>(crc.size()), crc.data(), static_cast<unsigned long long>(size));
}

// The CRC-32 of the bytes padded by hand, straight through zlib.
std::uint32_t ReferenceCrc(std::string bytes) {
  while (bytes.size() % 1024 != 0) bytes.push_back('\x1A');
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(PaddedCrcTest, PadsWith1AToAMultipleOf1024) {
  EXPECT_EQ(CrcText(PaddedCrc32("abc")), "d08e917f");
  EXPECT_EQ(PaddedCrc32(""), 0u);
  for (const std::size_t size : {1u, 1023u, 1024u, 1025u, 4096u}) {
    const std::string bytes(size, 'q');
    EXPECT_EQ(PaddedCrc32(bytes), ReferenceCrc(bytes)) << size;
  }
  // 1024 bytes get nothing added: the plain CRC-32.
  const std::string block(1024, '\x1A');
  EXPECT_EQ(PaddedCrc32(block), crc32(0, reinterpret_cast<const Bytef*>(block.data()), 1024));
}

class FileCrcTest : public testing::SandboxTest {};

TEST_F(FileCrcTest, ReadsUpToTheListedSize) {
  struct Case {
    std::size_t file_size;
    std::uint64_t listed_size;
  };
  // With 2000 bytes and a listed 1500, the first 1500 are read and padded to 2048; with 10 bytes
  // and a listed 50, the 10 that exist are padded to 1024.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1023, 1023}, Case{1024, 1024}, Case{1025, 1025},
                       Case{2000, 1500}, Case{10, 50}}) {
    std::string bytes(c.file_size, '\0');
    // 7 shares no factor with 256, so 256 bytes in a row differ from each other and a slightly
    // shifted read shows.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    WriteHostFile("C/f.bin", bytes);
    EXPECT_EQ(FileCrc("C:\\f.bin", c.listed_size),
              ReferenceCrc(bytes.substr(0, std::min<std::size_t>(c.file_size, c.listed_size))))
        << c.file_size << " " << c.listed_size;
  }
  // A missing file gives 0, the same value as an empty one.
  EXPECT_EQ(FileCrc("C:\\missing.bin", 10), 0u);
}

TEST(ListLineTest, ReadsTheColumns) {
  const std::optional<ListEntry> entry = ParseListLine(Line("  Screen/A.VQS  ", "0a1b2c3d", 1234) + "tail");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->path, "screen/a.vqs");
  EXPECT_EQ(entry->crc, "0a1b2c3d");
  EXPECT_EQ(entry->size, 1234u);

  const std::string full = Line("a.dat", "00000000", 5);
  ASSERT_EQ(full.size(), 84u);
  EXPECT_FALSE(ParseListLine(full.substr(0, 83)));
  EXPECT_FALSE(ParseListLine(";" + full.substr(1)));
  EXPECT_FALSE(ParseListLine(Line("", "00000000", 5)));
  // A size column that is not a number reads as 0.
  EXPECT_EQ(ParseListLine(full.substr(0, 72) + std::string(12, 'x'))->size, 0u);
  // Digits past the column are not part of the size.
  EXPECT_EQ(ParseListLine(full.substr(0, 72) + "99999999999999999999")->size, 999999999999u);
}

TEST(ListLineTest, SplitsLinesAtTheLimit) {
  const std::string text = "one\r\ntwo\n" + std::string(300, 'x') + "\nlast";
  const std::vector<std::string_view> lines = SplitListLines(text);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  // A line holds at most 255 bytes; the other 45 of the 300 follow as a line of their own and are
  // not lost.
  EXPECT_EQ(lines[2].size(), 255u);
  EXPECT_EQ(lines[3].size(), 45u);
  EXPECT_EQ(lines[4], "last");
}

TEST(ListPathTest, PlacesPathsByTheirMarker) {
  struct Case {
    const char* path;
    std::optional<std::string> full;
    bool module;
    bool common;
  };
  // Only a marker at the start chooses the folder: vqcommon/ is replaced by the common folder,
  // velcorcheck/ goes below C:\Quillon in its own spelling, and unmarked paths go below Bin. A
  // vqcommon further along is refused. The extension decides module, whatever its letter case.
  const Case cases[] = {
      {"vqcommon/skin/a.bmp", "C:\\VelcorCommon/skin/a.bmp", false, true},
      {"VQCommon/x.DLL", "C:\\VelcorCommon/x.dll", true, true},
      {"velcorcheck/x.exe", "C:\\Quillon/VelcorCheck/x.exe", true, false},
      {"screen/a.vqs", "C:\\Quillon\\Bin/screen/a.vqs", false, false},
      {"bin/ctl.ocx", "C:\\Quillon\\Bin/bin/ctl.ocx", true, false},
      {"../evil.exe", std::nullopt, false, false},
      {"screen/../../evil.exe", std::nullopt, false, false},
      {"vqcommon/../x.dll", std::nullopt, false, false},
      {"/etc/passwd", std::nullopt, false, false},
      {"\\windows\\x.dll", std::nullopt, false, false},
      {"c:/x.dll", std::nullopt, false, false},
      {"screen/vqcommon/x", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<ListPlace> place = ResolveListPath(c.path, Folders());
    ASSERT_EQ(place.has_value(), c.full.has_value()) << c.path;
    if (!place) continue;
    EXPECT_EQ(place->full, *c.full) << c.path;
    EXPECT_EQ(place->module, c.module) << c.path;
    EXPECT_EQ(place->common, c.common) << c.path;
  }
}

// The id becomes both a folder and part of a file name, so one that could act as a path is
// refused, as is an empty one.
TEST(ListPathTest, UserIdsStayInTheirFolder) {
  const auto names = UserListNames("kim01");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->first, "only4u/kim01/only4u_kim01.lst");
  EXPECT_EQ(names->second, "only4u/kim01/_only4u_kim01.lst");
  for (const char* id : {"", "..", "a/b", "..\\x", "c:x"}) EXPECT_FALSE(UserListNames(id)) << id;
}

TEST(DownloadQueueTest, QueuesEachPathOnceInOrder) {
  CLocalFileList queue;
  EXPECT_EQ(queue.AddLocalFileinfo({"a.dat", "1", ""}), 1u);
  EXPECT_EQ(queue.AddLocalFileinfo({"b.dat", "", ""}), 2u);
  // A repeat returns 0 and changes nothing: the first entry keeps its CRC of 1. An accepted entry
  // returns the new queue length.
  EXPECT_EQ(queue.AddLocalFileinfo({"a.dat", "2", ""}), 0u);
  EXPECT_EQ(queue.AddLocalFileinfo({"", "3", ""}), 0u);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue.files()[0].crc, "1");
  EXPECT_EQ(queue.files()[1].path, "b.dat");
  queue.RemoveAllFiles();
  EXPECT_TRUE(queue.empty());
  // The emptied queue has forgotten its paths too; otherwise a.dat would count as a repeat.
  EXPECT_EQ(queue.AddLocalFileinfo({"a.dat", "", ""}), 1u);
}

}  // namespace
}  // namespace bootline
