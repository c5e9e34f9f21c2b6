/*
 * Turns the bytes of a layout file into packet definitions, and later uses those definitions to
 * cut keys and fields out of received records. Loading runs one way: the bytes are split into
 * pieces and cleaned, then a single pass over the cleaned lines builds the tree, carrying a
 * current packet and a current block from line to line. Item offsets are running sums, so the
 * order of the item lines is the layout of the record. Lengths saturate and never go negative,
 * which the extraction functions rely on when they turn offsets and lengths into sizes.
 */
#include "layout_parser.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "winport/os/file.h"
#include "winport/base/text.h"

namespace pulo {

namespace {

constexpr std::string_view kKeyBlockName = "Key Block";
constexpr std::string_view kDataBlockName = "Data Block";

// The leading decimal digits of a text, saturating at INT_MAX; 0 when there
// are none.  A sign is not a digit, so no length ever reads negative.
int LeadingDigits(std::string_view text) {
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(value);
}

// Adds in 64 bits and clamps only at the top, since both arguments are non-negative here. INT_MAX
// plus 2 stays INT_MAX instead of wrapping to a negative offset.
int SaturatingAdd(int a, int b) {
  return static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(a) + b, INT_MAX));
}

std::string Limited(std::string_view field, std::size_t limit) {
  return std::string(field.substr(0, limit));
}

// A line shorter than the keyword compares unequal, and text after the keyword is ignored. The
// caller upper-cases the line first.
bool StartsWithKeyword(std::string_view upper_line, std::string_view keyword) {
  return upper_line.substr(0, keyword.size()) == keyword;
}

// The packet line after BEGIN_DATA_MAP: name, description, then flag words.
std::unique_ptr<PacketDef> ParsePacketLine(std::string_view line) {
  auto packet = std::make_unique<PacketDef>();
  const auto [name, after_name] = SplitField(line);
  const auto [description, flags] = SplitField(after_name);
  // Blanks before the comma stay in the name: "ABC ,x" gives "ABC ", and FindPacket compares byte
  // for byte.
  packet->name = Limited(name, kShortFieldLimit);
  packet->description = winport::TrimRight(Limited(description, kLongFieldLimit), " ");
  const std::string upper_flags = winport::ToUpperAscii(flags);
  // The flags are searched for anywhere after the second comma, so their order and separators do
  // not matter.
  packet->attr = upper_flags.find("ATTR") != std::string::npos;
  packet->check_code = upper_flags.find("CHECK_CODE") != std::string::npos;
  return packet;
}

// Places the item at the block's current end and then moves that end. With ATTR, length texts "6"
// and "8" give offset 0, length 8, then offset 8, length 10, and a total of 18. An item without
// digits is still added, with length 0, or 2 under ATTR.
void AddItem(DataBlockDef& block, std::string_view line, bool attr) {
  const auto [description, rest1] = SplitField(line);
  const auto [name, rest2] = SplitField(rest1);
  const auto [type, rest3] = SplitField(rest2);
  const auto [length_text, unused] = SplitField(rest3);
  ItemDef item;
  item.description = Limited(description, kLongFieldLimit);
  item.name = Limited(name, kShortFieldLimit);
  item.type = Limited(type, kShortFieldLimit);
  item.length_text = Limited(length_text, kShortFieldLimit);
  item.offset = block.total_length;
  item.length = SaturatingAdd(LeadingDigits(item.length_text), attr ? 2 : 0);
  block.total_length = SaturatingAdd(block.total_length, item.length);
  block.items.push_back(std::move(item));
}

std::unique_ptr<DataBlockDef> NewBlock(bool is_key) {
  auto block = std::make_unique<DataBlockDef>();
  block->name = is_key ? kKeyBlockName : kDataBlockName;
  block->is_key = is_key;
  return block;
}

}  // namespace

const PacketDef* LayoutRoot::FindPacket(std::string_view wanted) const {
  for (const auto& packet : packets) {
    if (packet->name == wanted) return packet.get();
  }
  return nullptr;
}

std::string CleanLine(std::string_view raw) {
  std::size_t i = 0;
  // A zero byte is not skipped as a blank; it ends the line in the loop below.
  while (i < raw.size() && static_cast<unsigned char>(raw[i]) >= 1 &&
         static_cast<unsigned char>(raw[i]) <= 32) {
    ++i;
  }
  std::string out;
  while (i < raw.size()) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c == '\n' || c == '\r' || c == 0) break;
    if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
      const std::size_t close = raw.find("*/", i + 2);
      if (close == std::string_view::npos) break;
      i = close + 2;
      continue;
    }
    // The unsigned comparison keeps bytes of 128 and above, which CP949 text needs; tabs are
    // dropped.
    if (c >= 32) out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

// "  ABC , 12" gives "ABC " and " 12". Without a comma the rest is empty, so splitting on yields
// empty fields for a short line. Both results are views into the caller's text and must not
// outlive it.
std::pair<std::string_view, std::string_view> SplitField(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  text = start == std::string_view::npos ? std::string_view{} : text.substr(start);
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {text, {}};
  return {text.substr(0, comma), text.substr(comma + 1)};
}

std::vector<std::string> ReadLayoutLines(std::string_view file_bytes) {
  // Text mode turns each CR LF into LF before the line buffer sees the bytes.
  std::string text;
  text.reserve(file_bytes.size());
  for (std::size_t i = 0; i < file_bytes.size(); ++i) {
    // A CR that no LF follows is kept here, and CleanLine later ends the line at it.
    if (file_bytes[i] == '\r' && i + 1 < file_bytes.size() && file_bytes[i + 1] == '\n') continue;
    text.push_back(file_bytes[i]);
  }
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // One read of the 256-byte buffer: up to and including a line feed, at
    // most 255 bytes.  A longer line goes on in the next piece.
    std::size_t end = pos;
    // A line of 300 bytes and its line feed becomes pieces of 255 and 46 bytes, and each is then
    // judged and cleaned as a line of its own.
    const std::size_t limit = std::min(text.size(), pos + kLayoutLineBuffer - 1);
    while (end < limit && text[end] != '\n') ++end;
    if (end < limit) ++end;  // keep the line feed in this piece
    std::string_view piece(text.data() + pos, end - pos);
    pos = end;
    piece = piece.substr(0, piece.find('\0'));  // the buffer is read as a C string
    // Tested before cleaning, so only a marker in the very first column drops the piece; " #" does
    // not.
    if (!piece.empty() && (piece[0] == '/' || piece[0] == '#')) continue;
    std::string cleaned = CleanLine(piece);
    if (!cleaned.empty()) lines.push_back(std::move(cleaned));
  }
  return lines;
}

LayoutRoot ParseLayoutLines(const std::vector<std::string>& lines) {
  LayoutRoot root;
  PacketDef* packet = nullptr;
  DataBlockDef* block = nullptr;
  bool block_attr = false;  // ATTR of the packet that owns the open block
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string upper = winport::ToUpperAscii(line);
    if (StartsWithKeyword(upper, "BEGIN_DATA_MAP")) {
      // The line after BEGIN_DATA_MAP is taken as the packet line whatever it contains.
      if (++i == lines.size()) break;
      root.packets.push_back(ParsePacketLine(lines[i]));
      // The vector holds pointers, so this address survives later growth of the list.
      packet = root.packets.back().get();
    } else if (const bool is_key = StartsWithKeyword(upper, "KEY_BEGIN");
               (is_key || StartsWithKeyword(upper, "DATA_BEGIN")) && packet != nullptr) {
      // A second block of a kind replaces the first.
      std::unique_ptr<DataBlockDef>& slot = is_key ? packet->key_block : packet->data_block;
      // This frees any earlier block of the same kind, so the open block pointer must be set again
      // right after it.
      slot = NewBlock(is_key);
      block = slot.get();
      // Copied because END_DATA_MAP clears the packet pointer while the block can go on taking
      // items.
      block_attr = packet->attr;
    } else if (StartsWithKeyword(upper, "KEY_END") || StartsWithKeyword(upper, "DATA_END")) {
      block = nullptr;
    } else if (StartsWithKeyword(upper, "END_DATA_MAP")) {
      packet = nullptr;  // an open block stays open
    } else if (!line.empty() && block != nullptr) {
      AddItem(*block, line, block_attr);
    }
  }
  return root;
}

Layout ParseLayout(std::string_view file_bytes) {
  Layout layout;
  layout.lines = ReadLayoutLines(file_bytes);
  layout.root = ParseLayoutLines(layout.lines);
  return layout;
}

bool LoadLayout(std::string_view windows_path, Layout& layout) {
  // Emptying first keeps a failed load from leaving the former layout behind. The old PacketDef
  // objects die here, so no pointer to them may be in use across this call.
  layout = Layout{};
  // Opened for reading only, so a read-only layout file is read as well.
  const winport::FileResult<std::string> bytes = winport::ReadWholeFile(windows_path);
  if (!bytes.ok()) return false;
  layout = ParseLayout(*bytes);
  return true;
}

int KeyLength(const PacketDef* packet) {
  return packet != nullptr && packet->key_block ? packet->key_block->total_length : 0;
}

std::string ExtractKey(const PacketDef& packet, std::string_view record_data) {
  if (!packet.key_block || packet.key_block->items.empty()) return {};
  std::string key;
  for (const ItemDef& item : packet.key_block->items) {
    // Summed in 64 bits because a saturated offset plus a length would overflow an int. One item
    // past the record's end discards the whole key, so a partial key is never taken for a real
    // one.
    if (static_cast<std::int64_t>(record_data.size()) <
        static_cast<std::int64_t>(item.offset) + item.length) {
      return {};
    }
    // With 500 bytes held and a 20-byte item, room is 11: the key ends at 511 and the remaining
    // items are not looked at.
    const std::size_t room = kMaxKeyLength - key.size();
    key.append(record_data.substr(static_cast<std::size_t>(item.offset),
                                  std::min<std::size_t>(static_cast<std::size_t>(item.length), room)));
    if (key.size() >= kMaxKeyLength) break;
  }
  return key;
}

int ExtractItem(const PacketDef& packet, std::string_view name, std::string_view record_data,
                std::span<char> out) {
  if (!packet.data_block) return 0;
  const auto& items = packet.data_block->items;
  const auto item = std::find_if(items.begin(), items.end(), [&](const ItemDef& i) { return i.name == name; });
  if (item == items.end()) return 0;
  const std::size_t length = static_cast<std::size_t>(item->length);
  const std::size_t copy = std::min(length, out.size());
  // Only the item's own span is cleared; bytes of `out` beyond it keep their old content. A
  // 10-byte item at offset 8 of a 12-byte record gives up to 4 bytes of data, then zeros, and the
  // result is still 10.
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(copy), '\0');
  const std::size_t offset = static_cast<std::size_t>(item->offset);
  for (std::size_t i = 0; i < copy && offset + i < record_data.size() && record_data[offset + i] != '\0'; ++i) {
    out[i] = record_data[offset + i];
  }
  return item->length;
}

}  // namespace pulo
