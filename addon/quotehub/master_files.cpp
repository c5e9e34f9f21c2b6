/*
 * Turns the host's stock table and the modified-price records into data files, and splits the two
 * master files back into records. The writers build the whole contents in memory and pass the
 * write's status back to the caller. The readers work on bytes already loaded and accept only a
 * whole number of records. Both directions cut at fixed offsets, so a change of record width has
 * to reach the two sides together.
 */
#include "master_files.h"

#include "winport/os/file.h"
#include "winport/base/text.h"

namespace quotehub {
namespace {

// Plain concatenation: `folder` has to end with its path separator, or the file name is glued to
// the last folder's name.
std::string PathOf(std::string_view folder, std::string_view name) { return std::string(folder) + std::string(name); }

// An unset or empty table gives an empty view, so the writer then replaces both master files with
// empty contents.
winport::ByteView StockTable(const addon::tagMasterCode& master) {
  if (master.stock.records == nullptr || master.stock.count <= 0) return {};
  return {master.stock.records, static_cast<std::size_t>(master.stock.count) * addon::kStockLayout.record_size};
}

}  // namespace

winport::FileStatus WriteMasterFiles(std::string_view folder, const addon::tagMasterCode& master) {
  const winport::ByteView stocks = StockTable(master);
  std::string codes;
  for (std::size_t at = 0; at < stocks.size(); at += addon::kStockLayout.record_size) {
    const winport::ByteView record = stocks.sub(at, addon::kStockLayout.record_size);
    codes.append(winport::FieldBytes(record, addon::kStockLayout.code));
    codes.append(winport::FieldBytes(record, addon::kStockFileName));
  }
  winport::FileStatus status =
      winport::WriteFileAtomically(PathOf(folder, "JMaster.Dat"), codes, winport::FileMode::kShared);
  // When the first write fails, SMaster.Dat keeps its old contents; when only the second fails,
  // the new JMaster.Dat stays beside the old SMaster.Dat.
  if (!status.ok()) return status;
  return winport::WriteFileAtomically(PathOf(folder, "SMaster.Dat"), stocks.chars(), winport::FileMode::kShared);
}

winport::FileStatus WriteModifyFile(std::string_view folder, winport::ByteView records, std::int32_t count) {
  using winport::little_endian::Load32;
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    const winport::ByteView record = records.sub(static_cast<std::size_t>(i) * kModifyRecordSize, kModifyRecordSize);
    const auto value = [&](std::size_t offset) { return static_cast<std::int32_t>(Load32(record, offset)); };
    // The kind is one signed byte after four 32-bit values, so 0xFF is printed as -1.
    const int event_kind = static_cast<std::int8_t>(record.at(16));
    // Written as a text-mode stream wrote it: each line ends in CR LF.
    text += winport::Format("%d|%d|%d|%d|%d|\r\n", value(0), event_kind, value(4), value(8), value(12));
  }
  return winport::WriteFileAtomically(PathOf(folder, "Modify.Dat"), text, winport::FileMode::kShared);
}

std::optional<std::vector<StockCodeEntry>> ReadStockCodeFile(winport::ByteView file) {
  // 66 bytes give two entries and 67 give nothing; an empty file passes and gives an empty list.
  if (file.size() % kStockCodeRecordSize != 0) return std::nullopt;
  std::vector<StockCodeEntry> entries;
  for (std::size_t at = 0; at < file.size(); at += kStockCodeRecordSize) {
    const winport::ByteView record = file.sub(at, kStockCodeRecordSize);
    entries.push_back({std::string(winport::FieldBytes(record, {0, 7})), std::string(winport::FieldText(record, {7, 26}))});
  }
  return entries;
}

std::optional<std::vector<std::string>> ReadStockMasterFile(winport::ByteView file) {
  const std::size_t size = addon::kStockLayout.record_size;
  if (file.size() % size != 0) return std::nullopt;
  std::vector<std::string> records;
  for (std::size_t at = 0; at < file.size(); at += size) records.emplace_back(file.sub(at, size).chars());
  return records;
}

}  // namespace quotehub
