// The packet-layout file: which real-time packets the feed accepts and how
// their records are laid out.
//
// The file is read once, when the feed is created, into a Layout: the cleaned
// lines and a LayoutRoot holding one PacketDef per packet, each with a key
// block and a data block of ItemDef.  ParseLayout does this from bytes and is
// pure; LoadLayout reads the file (for reading only) and calls it.  The
// look-ups below read a received record's key and fields and never read
// outside the record they are given.
//
// A Layout is owned by the hidden window and read on the window's thread;
// subscriptions keep pointers to its PacketDef, which stay valid for the
// Layout's life.
#ifndef PULO_LAYOUT_PARSER_H_
#define PULO_LAYOUT_PARSER_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pulo {

// Field limits of the original line buffers; a longer field is cut.
constexpr std::size_t kLayoutLineBuffer = 256;  // a raw line is read in pieces of 255 bytes
constexpr std::size_t kShortFieldLimit = 31;    // packet name, item name, type, length text
constexpr std::size_t kLongFieldLimit = 63;     // packet description, item description
// A key taken from a record holds at most this many bytes.
constexpr std::size_t kMaxKeyLength = 511;

struct ItemDef {
  std::string name;         // lookup name: the item line's second field
  std::string description;  // the item line's first field
  std::string type;         // recorded, not used
  std::string length_text;
  int offset = 0;  // the block's total before this item was added
  int length = 0;  // the length text's leading digits, plus 2 when the packet has ATTR
};

struct DataBlockDef {
  std::string name;  // "Key Block" or "Data Block"
  bool is_key = false;
  int total_length = 0;  // sum of the items' lengths
  std::vector<ItemDef> items;
};

struct PacketDef {
  std::string name;
  std::string description;
  bool attr = false;        // every item carries two attribute bytes
  bool check_code = false;  // recorded, not used
  std::unique_ptr<DataBlockDef> key_block;
  std::unique_ptr<DataBlockDef> data_block;
};

struct LayoutRoot {
  std::string name = "FeedServer";
  std::string description = "Boradcast Server";
  std::vector<std::unique_ptr<PacketDef>> packets;

  // The first packet whose name equals `name` byte for byte, or null.
  const PacketDef* FindPacket(std::string_view name) const;
};

struct Layout {
  LayoutRoot root;
  std::vector<std::string> lines;  // the cleaned lines, in file order
};

// One raw line cleaned: leading blanks and control bytes skipped, the line
// ended at CR or LF, "/* ... */" comments and bytes below 32 removed.
std::string CleanLine(std::string_view raw);

// Splits the text's first comma-separated field off: leading blanks removed,
// the field is everything before the first ',' (blanks kept), the rest what
// follows that comma.
std::pair<std::string_view, std::string_view> SplitField(std::string_view text);

// The cleaned, non-empty lines of a layout file's bytes, read as the original
// read them: text mode, 255-byte pieces, pieces starting with '/' or '#'
// skipped.
std::vector<std::string> ReadLayoutLines(std::string_view file_bytes);

// Builds the packet tree from cleaned lines.
LayoutRoot ParseLayoutLines(const std::vector<std::string>& lines);

// Both steps over a file's bytes.  Pure.
Layout ParseLayout(std::string_view file_bytes);

// Replaces `layout` by the file's layout.  False, with an empty layout, when
// the file cannot be opened for reading.
bool LoadLayout(std::string_view windows_path, Layout& layout);

// The total length of the packet's key block; 0 without a packet or block.
int KeyLength(const PacketDef* packet);

// The key of a record: the key block's items taken from the record data in
// turn.  Empty when the packet has no key items or the record is shorter
// than an item's end; cut at kMaxKeyLength bytes.
std::string ExtractKey(const PacketDef& packet, std::string_view record_data);

// Copies the data block's first item called `name` into `out`: the item's
// bytes up to its first zero, then zero bytes up to the item's length (bytes
// past the record's end read as the end), at most out.size() bytes.  Returns
// the item's length, or 0 when the data block has no such item; a result
// above out.size() means the item did not fit.
int ExtractItem(const PacketDef& packet, std::string_view name, std::string_view record_data,
                std::span<char> out);

}  // namespace pulo

#endif  // PULO_LAYOUT_PARSER_H_
