/*
 * Converts between text lines of five bar-terminated integers and lists of entry pointers, and
 * keeps them in a file. Loading goes from file to lines to entries, saving the other way. Both
 * conversions put each item in front, so a load followed by a save restores the original line
 * order. SplitFields also serves the modified-price lines.
 */
#include "portfolio.h"

#include <algorithm>
#include <charconv>

#include "winport/os/file.h"
#include "winport/base/text.h"

namespace basekit {

namespace {

constexpr char kFileName[] = "Portfolio.dat";

// The class library's reading of a decimal: a plus sign may lead.
std::int32_t NumberOf(std::string_view text) {
  // from_chars rejects a leading plus. The digit test keeps "+-5" from turning into -5.
  if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number in range: "12x", " 12", an empty field and 3000000000 all
  // give 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

PortfolioEntry SplitFields(std::string_view line) {
  std::string rest(line);
  std::erase(rest, '\n');
  PortfolioEntry fields{};
  // A value counts only with its closing bar, so "1|2|3" gives 1, 2, 0, 0, 0.
  for (std::int32_t& field : fields) {
    const std::size_t bar = rest.find('|');
    if (bar == std::string::npos) continue;  // field stays 0, the text goes on unchanged
    field = NumberOf(std::string_view(rest).substr(0, bar));
    rest.erase(0, bar + 1);
  }
  return fields;
}

void LoadPortFolioFile(std::string_view folder, LineList& lines, EntryList& entries) {
  // A missing file reads as a failure and leaves both lists as they are.
  const auto bytes = winport::ReadWholeFile(std::string(folder) + kFileName);
  if (!bytes.ok()) return;
  // Only the lines are replaced; new entries go in front of those the caller's list already holds.
  lines.clear();
  // CR LF, a lone LF and a lone CR each end a line, as the class library
  // reads a text file.
  std::string_view text = bytes.value();
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // Skipping CR LF as a pair avoids an empty line after each entry. A break at the very end adds
    // no further line.
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  if (!lines.empty()) LoadPortFolioInfo(lines, entries);
}

void LoadPortFolioInfo(const LineList& lines, EntryList& entries) {
  for (const std::string& line : lines) {
    // An empty line would otherwise become an entry of five zeros.
    if (line.empty()) continue;
    entries.insert(entries.begin(), new PortfolioEntry(SplitFields(line)));
  }
}

void SavePortFolioInfo(const EntryList& entries, LineList& lines) {
  lines.clear();
  for (const PortfolioEntry* entry : entries) {
    lines.insert(lines.begin(), winport::Format("%d|%d|%d|%d|%d|", (*entry)[0], (*entry)[1], (*entry)[2],
                                                (*entry)[3], (*entry)[4]));
  }
}

winport::FileStatus SavePortFolioFile(std::string_view folder, const EntryList& entries, LineList& lines) {
  SavePortFolioInfo(entries, lines);
  const std::string path = std::string(folder) + kFileName;
  // With nothing to write, a file that is already absent counts as success and RemoveFile is not
  // called.
  if (lines.empty()) return winport::IsFile(path) ? winport::RemoveFile(path) : winport::FileStatus();
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return winport::WriteFileAtomically(path, bytes, winport::FileMode::kShared);
}

void InsertPortFolio(const EntryList& old_list, const EntryList& added, EntryList& result) {
  result = old_list;
  // The added entries end up reversed: old {A} with added {B, C} gives {C, B, A}.
  for (PortfolioEntry* entry : added) result.insert(result.begin(), entry);
}

void DeletePortFolio(EntryList& old_list, const EntryList& removed, EntryList& result) {
  // Entries match by key value, not by pointer, so `removed` may hold other objects, and every
  // entry sharing a key goes.
  std::erase_if(old_list, [&](const PortfolioEntry* entry) {
    return std::any_of(removed.begin(), removed.end(),
                       [&](const PortfolioEntry* gone) { return (*gone)[0] == (*entry)[0]; });
  });
  result = old_list;
}

}  // namespace basekit
