// Reads an exported workbook back for the tests: the zip is opened with
// minizip and the first sheet's cells are resolved through the shared
// strings, so a test sees what Excel would show (texts as UTF-8).
#ifndef TERMINAL_TESTING_XLSX_READER_H_
#define TERMINAL_TESTING_XLSX_READER_H_

#include <unzip.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace terminal::testing {

// The bytes of `entry` in the zip `file`, or nothing when either is missing.
inline std::optional<std::string> ReadZipEntry(const std::filesystem::path& file, const std::string& entry) {
  unzFile zip = unzOpen(file.string().c_str());
  if (!zip) return std::nullopt;
  std::optional<std::string> bytes;
  if (unzLocateFile(zip, entry.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    std::string out;
    char buffer[4096];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    if (got == 0) bytes = std::move(out);
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return bytes;
}

inline std::string XmlUnescape(std::string text) {
  const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += std::string(plain).size()) {
      text.replace(at, std::string(entity).size(), plain);
    }
  }
  return text;
}

// The cells of the workbook's first sheet by reference ("A1", "K3"); empty
// when the file is not a workbook.
inline std::map<std::string, std::string> ReadXlsxCells(const std::filesystem::path& file) {
  std::map<std::string, std::string> cells;
  const std::optional<std::string> sheet = ReadZipEntry(file, "xl/worksheets/sheet1.xml");
  if (!sheet) return cells;
  std::vector<std::string> shared;
  if (const auto strings = ReadZipEntry(file, "xl/sharedStrings.xml")) {
    const std::regex si("<si><t[^>]*>([^<]*)</t></si>");
    for (auto it = std::sregex_iterator(strings->begin(), strings->end(), si); it != std::sregex_iterator(); ++it) {
      shared.push_back(XmlUnescape((*it)[1]));
    }
  }
  const std::regex cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*)><v>([^<]*)</v></c>");
  for (auto it = std::sregex_iterator(sheet->begin(), sheet->end(), cell); it != std::sregex_iterator(); ++it) {
    const std::string value = (*it)[3];
    if (std::string((*it)[2]).find("t=\"s\"") != std::string::npos) {
      const std::size_t index = std::stoul(value);
      cells[(*it)[1]] = index < shared.size() ? shared[index] : std::string();
    } else {
      cells[(*it)[1]] = value;
    }
  }
  return cells;
}

}  // namespace terminal::testing

#endif  // TERMINAL_TESTING_XLSX_READER_H_
