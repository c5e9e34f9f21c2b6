/*
 * Turns the text of a registry hive into a flat list of keys and back, and looks up and edits
 * entries in that list. ParseHive cuts the bytes into lines; key lines go through AddKey, value
 * lines through ParseValue and SetValue. SerializeHive writes the same form with Escape and
 * Payload, so a change to either side needs its counterpart in the other. FindKey and FindValue
 * return pointers into vectors, which adding a key or value can invalidate.
 */
#include "os/hive.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "winport/base/bytes.h"
#include "winport/base/text.h"

namespace winport::internal {

namespace {

// The hive file: a header line, then each key as "[path]" followed by its
// values, one a line:
//   "name"=sz:"text"              REG_SZ (expand_sz: for REG_EXPAND_SZ)
//   "name"=dword:0000000a         REG_DWORD of four bytes
//   "name"=hex(3):01,02,ff        any other type or size, byte by byte
// Names, paths and texts are CP949; '%', '"', DEL and control bytes are
// written as %HH so every entry stays on one line.

constexpr std::string_view kHeader = "WINPORT REGISTRY 1";

// '%' is escaped too, so that Unescape can tell a literal one from an escape: 50% is written as
// 50%25.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%' || c == '"') {
      out += Format("%%%02X", byte);
    } else {
      out += c;
    }
  }
  return out;
}

// Exactly two characters are required, so a piece cut short by the end of a line is refused.
std::optional<unsigned char> HexByte(std::string_view two) {
  const std::optional<std::uint64_t> byte = two.size() == 2 ? ParseHex(two) : std::nullopt;
  if (!byte) return std::nullopt;
  return static_cast<unsigned char>(*byte);
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') return std::nullopt;
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // For a '%' at the very end the position equals the size, which substr allows; it yields an
    // empty piece that HexByte refuses.
    const std::optional<unsigned char> byte = HexByte(text.substr(i + 1, 2));
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    i += 2;
  }
  return out;
}

// A quoted, escaped text at the start of `text`; `text` moves past it.
std::optional<std::string> TakeQuoted(std::string_view& text) {
  if (text.empty() || text[0] != '"') return std::nullopt;
  // Quotes inside the text are written as %22, so the next quote is always the closing one.
  const std::size_t close = text.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::optional<std::string> value = Unescape(text.substr(1, close - 1));
  text.remove_prefix(close + 1);
  return value;
}

std::string Payload(const HiveValue& value) {
  const std::string_view data = value.data;
  // The short text form is used only when the single zero byte is the last one. It is left out
  // here and put back by ParseValue. Text without a terminator or with an inner zero goes out as
  // hex, which keeps its exact bytes.
  if (IsText(value.type) && !data.empty() && data.find('\0') == data.size() - 1) {
    return Format("%s:\"", value.type == REG_SZ ? "sz" : "expand_sz") +
           Escape(data.substr(0, data.size() - 1)) + "\"";
  }
  if (value.type == REG_DWORD && data.size() == 4) {
    // Stored bytes 0a 00 00 00 are written as 0000000a; ParseValue reverses the order again.
    return Format("dword:%08x", little_endian::Load32(data, 0));
  }
  std::string out = Format("hex(%u):", value.type);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += ',';
    out += Format("%02x", static_cast<unsigned char>(data[i]));
  }
  return out;
}

std::optional<HiveValue> ParseValue(std::string_view line) {
  HiveValue value;
  std::optional<std::string> name = TakeQuoted(line);
  // The name has already been taken off, so a colon inside it cannot be mistaken for the one after
  // the kind.
  const std::size_t colon = line.find(':');
  if (!name || line.empty() || line[0] != '=' || colon == std::string_view::npos) {
    return std::nullopt;
  }
  value.name = std::move(*name);
  const std::string_view kind = line.substr(1, colon - 1);
  std::string_view payload = line.substr(colon + 1);
  if (kind == "sz" || kind == "expand_sz") {
    std::optional<std::string> text = TakeQuoted(payload);
    // Anything left after the closing quote makes the whole line unreadable.
    if (!text || !payload.empty()) return std::nullopt;
    value.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
    value.data = std::move(*text) + '\0';
  } else if (kind == "dword") {
    if (payload.size() != 8) return std::nullopt;
    value.type = REG_DWORD;
    // The digits have the highest byte first but the data the lowest, so pairs are read from the
    // end: for 0000000a the first pair read is 0a at position 6.
    for (int i = 3; i >= 0; --i) {
      const auto at = static_cast<std::size_t>(i) * 2;
      const std::optional<unsigned char> byte = HexByte(payload.substr(at, 2));
      if (!byte) return std::nullopt;
      value.data += static_cast<char>(*byte);
    }
  } else if (kind.size() > 5 && kind.starts_with("hex(") && kind.back() == ')') {
    // Drops the four characters before the number and the bracket after it: hex(3) has size 6,
    // which leaves one character, 3.
    const std::string_view type = kind.substr(4, kind.size() - 5);
    const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), value.type);
    // The whole text must be a number that fits the type, so trailing characters and overflow are
    // both refused.
    if (error != std::errc() || end != type.data() + type.size()) return std::nullopt;
    // Each step covers two digits and a comma. An empty payload gives empty data, matching what
    // Payload writes for a value without bytes.
    for (std::size_t i = 0; i < payload.size(); i += 3) {
      const std::optional<unsigned char> byte = HexByte(payload.substr(i, 2));
      if (!byte || (i + 2 < payload.size() && payload[i + 2] != ',')) return std::nullopt;
      value.data += static_cast<char>(*byte);
    }
  } else {
    return std::nullopt;
  }
  return value;
}

HiveKeys EmptyHive() { return HiveKeys{HiveKey{}}; }

}  // namespace

std::string NormalizePath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

// An empty base or subkey leaves no stray separator, since NormalizePath drops empty components.
std::string JoinPath(std::string_view base, std::string_view subkey) {
  return NormalizePath(std::string(base) + "\\" + std::string(subkey));
}

HiveKey* FindKey(HiveKeys& keys, std::string_view path) {
  for (HiveKey& key : keys) {
    if (EqualsNoCase(key.path, path)) return &key;
  }
  return nullptr;
}

HiveValue* FindValue(HiveKey& key, std::string_view name) {
  for (HiveValue& value : key.values) {
    if (EqualsNoCase(value.name, name)) return &value;
  }
  return nullptr;
}

// Walks the prefixes from the top, so parents are added before children: a\b\c tries a, then a\b,
// then the whole path. An empty path skips the loop and returns 0, the root's index. A key that
// exists in another case is reused with its old spelling.
std::size_t AddKey(HiveKeys& keys, std::string_view path) {
  std::size_t index = 0;
  for (std::size_t end = 0; end != std::string_view::npos && !path.empty();) {
    end = path.find('\\', end + 1);
    const std::string_view prefix = path.substr(0, end);
    const HiveKey* found = FindKey(keys, prefix);
    if (found == nullptr) {
      keys.push_back(HiveKey{std::string(prefix), {}});
      // push_back may move the list, so the pointer is taken afresh; callers get an index for the
      // same reason.
      found = &keys.back();
    }
    index = static_cast<std::size_t>(found - keys.data());
  }
  return index;
}

void SetValue(HiveKey& key, HiveValue value) {
  // An existing value keeps its place and the spelling of its name; only type and data change.
  if (HiveValue* existing = FindValue(key, value.name)) {
    existing->type = value.type;
    existing->data = std::move(value.data);
  } else {
    key.values.push_back(std::move(value));
  }
}

std::vector<std::string> ChildNames(const HiveKeys& keys, std::string_view path) {
  std::vector<std::string> names;
  for (const HiveKey& key : keys) {
    // The root's parent would also come out as the empty path, making it a child of itself.
    if (key.path.empty()) continue;
    const std::size_t cut = key.path.rfind('\\');
    const std::string_view parent =
        cut == std::string::npos ? std::string_view() : std::string_view(key.path).substr(0, cut);
    // The parent must match in full, so for a the key a\b is listed but a\b\c is not.
    if (EqualsNoCase(parent, path)) {
      names.push_back(key.path.substr(cut == std::string::npos ? 0 : cut + 1));
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return ToUpperAscii(a) < ToUpperAscii(b);
  });
  return names;
}

HiveKeys ParseHive(std::string_view bytes, bool* damaged) {
  HiveKeys keys = EmptyHive();
  bool skipped = false;
  bool header_seen = false;
  // The key the value lines belong to.  There is none before the first key
  // and after a key line that cannot be read, whose values are skipped with it.
  bool in_key = false;
  std::size_t current = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!header_seen) {
      header_seen = true;
      // A file without its header is damaged, but its lines are still read.
      if (line == kHeader) continue;
      // No `continue` here: this first line may itself be a key, so it goes on to be read below.
      skipped = true;
    }
    if (line.front() == '[') {
      std::optional<std::string> path;
      if (line.size() >= 2 && line.back() == ']') path = Unescape(line.substr(1, line.size() - 2));
      in_key = path.has_value();
      // A path that appears twice leads to the same key, so its later values join or replace the
      // earlier ones. The line [] selects the root.
      if (in_key) current = AddKey(keys, NormalizePath(*path));
      skipped |= !in_key;
      continue;
    }
    std::optional<HiveValue> value = ParseValue(line);
    if (!value || !in_key) {
      skipped = true;
      continue;
    }
    SetValue(keys[current], std::move(*value));
  }
  if (damaged != nullptr) *damaged = skipped;
  return keys;
}

std::string SerializeHive(const HiveKeys& keys) {
  std::string out(kHeader);
  out += '\n';
  for (const HiveKey& key : keys) {
    // A root without values is left out because ParseHive starts with one anyway; other keys are
    // written even when empty, or they would be lost.
    if (key.path.empty() && key.values.empty()) continue;
    out += "\n[" + Escape(key.path) + "]\n";
    for (const HiveValue& value : key.values) {
      out += "\"" + Escape(value.name) + "\"=" + Payload(value) + "\n";
    }
  }
  return out;
}

}  // namespace winport::internal
