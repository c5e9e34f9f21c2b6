// The packet-layout grammar, line cleaning and the record look-ups.
#include "layout_parser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "winport/os/path.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/temp_sandbox.h"

namespace pulo {
namespace {

// One line per packet: name|description|flags|K:items|D:items, where an item
// reads name@offset+length.  Quotes mark the names so trailing blanks show.
std::string Describe(const LayoutRoot& root) {
  // Renders one block as its items and total. An absent block reads "none" and a block without
  // items "=0", so the cases can tell a block never opened from one opened and left empty.
  auto items = [](const std::unique_ptr<DataBlockDef>& block) {
    if (!block) return std::string("none");
    std::string out;
    for (const ItemDef& item : block->items) {
      if (!out.empty()) out += ",";
      // The offset is printed next to the length, so a wrong running sum shows at the item where
      // it starts and not only in the total.
      out += "'" + item.name + "'@" + std::to_string(item.offset) + "+" + std::to_string(item.length);
    }
    return out + "=" + std::to_string(block->total_length);
  };
  std::string out;
  for (const auto& packet : root.packets) {
    if (!out.empty()) out += "; ";
    // Flags are positional: 'A' for attr, then 'C' for check_code, with '-' for one that is off.
    out += "'" + packet->name + "'|" + packet->description + "|" + (packet->attr ? "A" : "-") +
           (packet->check_code ? "C" : "-") + "|K:" + items(packet->key_block) + "|D:" + items(packet->data_block);
  }
  return out;
}

// Each case feeds a small layout through the whole parser and compares the tree as one string.
// Many cases fix how odd input reads, because the parser reports no error for it: a changed
// expectation means existing layout files would be cut differently.
TEST(LayoutGrammarTest, EveryLineFormBuildsTheTreeItDescribes) {
  // An item starts where the one before it ended. With ATTR each length grows by two: 6 + 2 = 8
  // and 10 + 2 = 12, so PRICE sits at 8 and the total is 20. Lengths "x10", "-5", "12abc" and " 7"
  // read as 0, 0, 12 and 7, total 19. Sums stop at 2147483647 instead of overflowing.
  struct Case {
    const char* name;
    // The skip test for '/' and '#' looks at the line before its blanks are removed. That is why
    // the indented " // note" becomes an item with an empty name and length 0. A packet name keeps
    // at most 31 bytes, so the 36-byte name ends at "01234".
    const char* text;
    // Blocks outlive their map: after END_DATA_MAP an open data block still takes items. There
    // "KEY_BEGIN,K,c,3" has no packet to open a key block for and is read as item K of length 3.
    const char* expected;
  } cases[] = {
      {"a packet with key and data blocks",
       "BEGIN_DATA_MAP\nS01,Stock quote\nKEY_BEGIN\ncode,CODE,char,6\nKEY_END\n"
       "DATA_BEGIN\ncode,CODE,char,6\nprice,PRICE,num,10\nDATA_END\nEND_DATA_MAP\n",
       "'S01'|Stock quote|--|K:'CODE'@0+6=6|D:'CODE'@0+6,'PRICE'@6+10=16"},
      {"keywords in lower case and followed by more characters",
       "begin_data_map of stocks\nS01,Quote\nkey_begin here\ncode,CODE,c,6\nkey_end.\n"
       "Data_Begin\nprice,PRICE,n,4\ndata_end\nend_data_map\n",
       "'S01'|Quote|--|K:'CODE'@0+6=6|D:'PRICE'@0+4=4"},
      {"a blank before the name's comma stays in the name",
       "BEGIN_DATA_MAP\nS01 ,Quote\nEND_DATA_MAP\n", "'S01 '|Quote|--|K:none|D:none"},
      {"flag words in lower case after the second comma",
       "BEGIN_DATA_MAP\nS01,Quote,attr check_code\n", "'S01'|Quote|AC|K:none|D:none"},
      {"ATTR as the first field is the packet's name, not a flag",
       "BEGIN_DATA_MAP\nATTR,Quote\n", "'ATTR'|Quote|--|K:none|D:none"},
      {"ATTR adds two attribute bytes to every item",
       "BEGIN_DATA_MAP\nS01,Quote,ATTR\nDATA_BEGIN\ncode,CODE,c,6\nprice,PRICE,n,10\nDATA_END\n",
       "'S01'|Quote|A-|K:none|D:'CODE'@0+8,'PRICE'@8+12=20"},
      {"a blank before an item's comma stays in its name",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\ncode,CODE ,c,6\n", "'S01'|Q|--|K:none|D:'CODE '@0+6=6"},
      {"a comment after the length is removed",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\nprice,PRICE,n,10 /* ten digits */\n",
       "'S01'|Q|--|K:none|D:'PRICE'@0+10=10"},
      {"lines starting with / or # are skipped, an indented one is an item",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\n// note\n# note\n // note\ncode,CODE,c,6\n",
       "'S01'|Q|--|K:none|D:''@0+0,'CODE'@0+6=6"},
      {"an item line outside a block is ignored",
       "BEGIN_DATA_MAP\nS01,Q\ncode,CODE,c,6\nDATA_BEGIN\nDATA_END\nprice,PRICE,n,4\n",
       "'S01'|Q|--|K:none|D:=0"},
      {"a block keyword outside a map is ignored",
       "KEY_BEGIN\ncode,CODE,c,6\nKEY_END\nBEGIN_DATA_MAP\nS01,Q\n", "'S01'|Q|--|K:none|D:none"},
      {"END_DATA_MAP leaves an open block open",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\ncode,CODE,c,6\nEND_DATA_MAP\nprice,PRICE,n,4\n",
       "'S01'|Q|--|K:none|D:'CODE'@0+6,'PRICE'@6+4=10"},
      {"KEY_BEGIN without a packet falls through to an item of the open block",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\nEND_DATA_MAP\nKEY_BEGIN,K,c,3\n",
       "'S01'|Q|--|K:none|D:'K'@0+3=3"},
      {"a second key block replaces the first",
       "BEGIN_DATA_MAP\nS01,Q\nKEY_BEGIN\na,A,c,6\nKEY_END\nKEY_BEGIN\nb,B,c,4\nKEY_END\n",
       "'S01'|Q|--|K:'B'@0+4=4|D:none"},
      {"BEGIN_DATA_MAP on the last line makes no packet", "BEGIN_DATA_MAP\n", ""},
      {"the line after BEGIN_DATA_MAP is the packet line even when it is a keyword",
       "BEGIN_DATA_MAP\nKEY_BEGIN,Odd\nKEY_BEGIN\na,A,c,2\n", "'KEY_BEGIN'|Odd|--|K:'A'@0+2=2|D:none"},
      {"malformed lengths read as their leading digits",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\na,A,c,x10\nb,B,c,-5\nc,C,c,12abc\nd,D,c, 7\n",
       "'S01'|Q|--|K:none|D:'A'@0+0,'B'@0+0,'C'@0+12,'D'@12+7=19"},
      {"an item line with fewer than four fields",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\nlonely\n", "'S01'|Q|--|K:none|D:''@0+0=0"},
      {"tabs and control bytes inside a line are dropped",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\ncode,\tCODE,c,\x01" "6\n", "'S01'|Q|--|K:none|D:'CODE'@0+6=6"},
      {"the description loses its trailing blanks",
       "BEGIN_DATA_MAP\nS01,  Quote   ,x\n", "'S01'|Quote|--|K:none|D:none"},
      {"two packets in one file",
       "BEGIN_DATA_MAP\nS01,Q\nEND_DATA_MAP\nBEGIN_DATA_MAP\nF01,Futures\nEND_DATA_MAP\n",
       "'S01'|Q|--|K:none|D:none; 'F01'|Futures|--|K:none|D:none"},
      {"fields longer than their buffers are cut",
       "BEGIN_DATA_MAP\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,Q\n",
       "'ABCDEFGHIJKLMNOPQRSTUVWXYZ01234'|Q|--|K:none|D:none"},
      {"a length beyond the integer range saturates",
       "BEGIN_DATA_MAP\nS01,Q\nDATA_BEGIN\na,A,c,99999999999\nb,B,c,5\n",
       "'S01'|Q|--|K:none|D:'A'@0+2147483647,'B'@2147483647+5=2147483647"},
      {"CR LF line ends", "BEGIN_DATA_MAP\r\nS01,Q\r\nDATA_BEGIN\r\na,A,c,3\r\n",
       "'S01'|Q|--|K:none|D:'A'@0+3=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(ParseLayout(c.text).root), c.expected);
  }
}

TEST(LayoutGrammarTest, RootAndBlocksCarryTheirNames) {
  // The blocks are opened and closed without items, which is enough to create them; the names and
  // the key flag come from the keyword alone.
  const Layout layout = ParseLayout("BEGIN_DATA_MAP\nS01,Q\nKEY_BEGIN\nKEY_END\nDATA_BEGIN\nDATA_END\n");
  EXPECT_EQ(layout.root.name, "FeedServer");
  EXPECT_EQ(layout.root.description, "Boradcast Server");
  // at() throws when the parser made no packet, so the test fails there instead of reading outside
  // the vector.
  const PacketDef& packet = *layout.root.packets.at(0);
  EXPECT_EQ(packet.key_block->name, "Key Block");
  EXPECT_TRUE(packet.key_block->is_key);
  EXPECT_EQ(packet.data_block->name, "Data Block");
  EXPECT_FALSE(packet.data_block->is_key);
}

// Cleaning works on one raw line, before the grammar sees it. Blanks are removed only at the
// front: an unclosed comment leaves "ab " with its blank.
TEST(LayoutLinesTest, CleanLineRemovesBlanksCommentsAndControlBytes) {
  struct Case {
    const char* name;
    // A std::string so that the case with a zero byte keeps the bytes after it, which the cleaner
    // must then drop. The double-byte case guards against testing bytes as signed char, where
    // those from 0x80 up are negative and would pass for control bytes.
    std::string raw;
    const char* expected;
  } cases[] = {
      {"leading blanks and control bytes", " \t\x01  code,CODE", "code,CODE"},
      {"only blanks", "   \t ", ""},
      {"a line feed ends the line", "abc\ndef", "abc"},
      {"a carriage return ends the line", "abc\rdef", "abc"},
      {"a closed comment", "a/* x */b/**/c", "abc"},
      {"an unclosed comment runs to the end", "ab /* open", "ab "},
      {"tabs inside are dropped", "a\tb\x1f" "c", "abc"},
      {"double-byte text is kept", "\xC4\xDA\xB5\xE5,CODE", "\xC4\xDA\xB5\xE5,CODE"},
      {"a zero byte ends the line", std::string("ab\0cd", 5), "ab"},
      {"a lone slash is kept", "a/b", "a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CleanLine(c.raw), c.expected);
  }
}

// Only the blanks in front of a field go. The one before the comma stays, which is why a packet
// written "S01 ,Quote" is stored under a name with a trailing blank.
TEST(LayoutLinesTest, SplitFieldKeepsBlanksBeforeTheComma) {
  struct Case {
    const char* name;
    const char* text;
    const char* field;
    // What is left after the comma, ready for the next split. It is empty when there was no comma,
    // so splitting past the last field yields empty fields.
    const char* rest;
  } cases[] = {
      {"two fields", "a,b", "a", "b"},
      {"leading blanks removed", "   a,b", "a", "b"},
      {"blank before the comma kept", "a ,b", "a ", "b"},
      {"no comma", "abc", "abc", ""},
      {"semicolon is no separator", "a;b,c", "a;b", "c"},
      {"empty field", ",b", "", "b"},
      {"only blanks", "   ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [field, rest] = SplitField(c.text);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(LayoutLinesTest, LongLinesAreReadInPiecesOf255Bytes) {
  // The second piece of a long line starts with '#', so it is skipped as a
  // line of its own; the third is kept.
  const std::string long_line = std::string(255, 'a') + "#skipped" + std::string(247, 'b') + "kept\n";
  const auto lines = ReadLayoutLines(long_line + "next\n");
  // Three lines from two: the first piece, the tail of the long line and "next". Reading returns
  // to whole lines after the line feed.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], "kept");
  EXPECT_EQ(lines[2], "next");
}

TEST(LayoutLinesTest, CleanedLinesAreKeptInFileOrder) {
  // Covers each kind of line that leaves no trace in the kept list: a comment, an empty line and
  // one with only a tab. The blanks inside "S01 , Q" survive, since splitting happens later.
  const Layout layout = ParseLayout("# comment\n  BEGIN_DATA_MAP\n\n\t\nS01 , Q\n");
  EXPECT_EQ(layout.lines, (std::vector<std::string>{"BEGIN_DATA_MAP", "S01 , Q"}));
}

// The key is 6 + 4 = 10 bytes. The data block repeats those two items and adds PRICE at offset 10,
// for 18 bytes in all, so key and data items start at the same place in a record.
const char kQuoteLayout[] =
    "BEGIN_DATA_MAP\nS01,Quote\nKEY_BEGIN\ncode,CODE,c,6\nmarket,MKT,c,4\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,c,6\nmarket,MKT,c,4\nprice,PRICE,n,8\nDATA_END\nEND_DATA_MAP\n";

// A name matches only byte for byte. "F01" does not find the packet stored as "F01 ", so a blank
// typed before the comma in a layout makes that packet unreachable by its plain name.
TEST(LayoutLookupTest, FindPacketComparesWholeNamesCaseSensitively) {
  const Layout layout = ParseLayout(std::string(kQuoteLayout) + "BEGIN_DATA_MAP\nF01 ,Padded\n");
  ASSERT_NE(layout.root.FindPacket("S01"), nullptr);
  EXPECT_EQ(layout.root.FindPacket("s01"), nullptr);
  EXPECT_EQ(layout.root.FindPacket("S0"), nullptr);
  EXPECT_EQ(layout.root.FindPacket("F01"), nullptr);
  EXPECT_NE(layout.root.FindPacket("F01 "), nullptr);
  EXPECT_EQ(KeyLength(layout.root.FindPacket("S01")), 10);
  // This packet has no key block, and a null packet has none either. Both give length 0, so
  // callers may pass a failed look-up straight on.
  EXPECT_EQ(KeyLength(layout.root.FindPacket("F01 ")), 0);
  EXPECT_EQ(KeyLength(nullptr), 0);
}

// The key is all or nothing: a record one byte short gives an empty string, never the part that
// was there. Callers can therefore take an empty key as "no key".
TEST(LayoutLookupTest, ExtractKeyTakesTheKeyItemsOrNothing) {
  const Layout layout = ParseLayout(kQuoteLayout);
  // A reference into the layout's own packets, valid only while layout lives.
  const PacketDef& packet = *layout.root.FindPacket("S01");
  struct Case {
    const char* name;
    std::string record;
    std::string key;
  } cases[] = {
      {"a whole record", "005930KOSP00012345", "005930KOSP"},
      {"exactly the key", "005930KOSP", "005930KOSP"},
      {"one byte short of the key", "005930KOS", ""},
      {"shorter than the first item", "0059", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractKey(packet, c.record), c.key);
  }
  // The parsed layout is a temporary. It lasts until the end of the full expression, so the packet
  // stays valid during the call but must not be kept.
  EXPECT_EQ(ExtractKey(*ParseLayout("BEGIN_DATA_MAP\nX\nKEY_BEGIN\nKEY_END\n").root.packets.at(0), "abc"), "")
      << "a key block without items gives no key";
}

TEST(LayoutLookupTest, AKeyOfSixAndFourFromEightBytesIsNoKey) {
  const Layout layout = ParseLayout("BEGIN_DATA_MAP\nS01,Q\nKEY_BEGIN\na,A,c,6\nb,B,c,4\n");
  // The first item fits in the 8 bytes, but the second needs bytes 6 to 9. The result is empty and
  // not "123456", which could match another subscription's key.
  EXPECT_EQ(ExtractKey(*layout.root.packets.at(0), "12345678"), "");
}

TEST(LayoutLookupTest, AKeyBlockLargerThanTheKeyBufferIsCut) {
  const Layout layout = ParseLayout("BEGIN_DATA_MAP\nS01,Q\nKEY_BEGIN\na,A,c,300\nb,B,c,300\nc,C,c,300\n");
  const std::string record = std::string(300, 'a') + std::string(300, 'b') + std::string(300, 'c');
  const std::string key = ExtractKey(*layout.root.packets.at(0), record);
  // The key stops at 511 bytes: 300 from the first item, 211 from the second and none from the
  // third. Here the record is long enough, so the key is cut and not refused.
  EXPECT_EQ(key, std::string(300, 'a') + std::string(211, 'b'));
}

// The return value is the item's length in the layout, whatever was copied. With room for 3 bytes
// PRICE still returns 8, so a caller sees the cut by comparing it with the room. A record ending
// inside the item also returns 8, with zeros for the bytes it lacks.
TEST(LayoutLookupTest, ExtractItemCopiesUpToAZeroAndFillsWithZeros) {
  const Layout layout = ParseLayout(kQuoteLayout);
  const PacketDef& packet = *layout.root.FindPacket("S01");
  struct Case {
    const char* name;
    const char* item;
    std::string record;
    std::size_t room;
    int length;
    std::string out;  // the first min(length, room) bytes written
  } cases[] = {
      {"an item in the middle", "MKT", "005930KOSP00012345", 16, 4, "KOSP"},
      {"the last item", "PRICE", "005930KOSP00012345", 16, 8, "00012345"},
      {"a zero ends the copy", "PRICE", std::string("005930KOSP0001\0" "999", 18), 16, 8,
       std::string("0001\0\0\0\0", 8)},
      {"bytes past the record read as its end", "PRICE", "005930KOSP0001", 16, 8, std::string("0001\0\0\0\0", 8)},
      {"an item larger than the room is cut and reported", "PRICE", "005930KOSP00012345", 3, 8, "000"},
      {"no such item", "VOLUME", "005930KOSP00012345", 16, 0, ""},
      {"names compare exactly", "price", "005930KOSP00012345", 16, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler shows which bytes were written: zeros expected after "0001" must come from the
    // call.
    std::string out(c.room, 'x');
    EXPECT_EQ(ExtractItem(packet, c.item, c.record, out), c.length);
    // Only the smaller of item length and room is compared. For an unknown item that is 0 bytes,
    // so the case says nothing about what the buffer holds afterwards.
    EXPECT_EQ(out.substr(0, std::min<std::size_t>(c.length, c.room)), c.out);
  }
}

class LayoutFileTest : public winport::testing::TempSandboxTest {};

// The loader must open the file for reading only; asking for write access as well would be refused
// on a file with these permissions.
TEST_F(LayoutFileTest, AReadOnlyLayoutFileIsRead) {
  WriteHostFile("C/cfg/layout.dat", kQuoteLayout);
  ::chmod((root() / "C/cfg/layout.dat").c_str(), 0444);
  Layout layout;
  ASSERT_TRUE(LoadLayout("C:\\cfg\\layout.dat", layout));
  EXPECT_NE(layout.root.FindPacket("S01"), nullptr);
  // A load fills the cleaned lines as well as the tree, so both are checked.
  EXPECT_FALSE(layout.lines.empty());
}

TEST_F(LayoutFileTest, AMissingOrUnreadableFileLeavesAnEmptyLayout) {
  WriteHostFile("C/cfg/layout.dat", kQuoteLayout);
  const auto faults = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(faults);
  // The fault is registered under the mapped host path, not the drive-letter path the loader is
  // given. The file does exist, so this case fails on access and not on its name.
  faults->MakeUnreadable(winport::MapPath("C:\\cfg\\layout.dat"));
  for (const char* file : {"C:\\cfg\\missing.dat", "C:\\cfg\\layout.dat"}) {
    SCOPED_TRACE(file);
    // The layout starts out filled, so the checks for emptiness prove that a failed load clears
    // what was there and does not leave an older layout in force.
    Layout layout = ParseLayout(kQuoteLayout);
    EXPECT_FALSE(LoadLayout(file, layout));
    EXPECT_TRUE(layout.root.packets.empty());
    EXPECT_TRUE(layout.lines.empty());
  }
}

}  // namespace
}  // namespace pulo
