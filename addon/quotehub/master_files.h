// The files the history manager writes in its owner's data folder, and the
// readers of the two master files:
//   - JMaster.Dat: one 33-byte record per stock: the 7 code bytes, then the
//     26 name bytes of the stock master record;
//   - SMaster.Dat: the 112-byte stock master records as they are;
//   - Modify.Dat: one text line per modified-price record,
//     "acode|event kind|date|first|second|" ended by CR LF.
// Each file is replaced whole: written to a temporary file in the same folder
// and renamed over the old one.  Host's thread.
#ifndef QUOTEHUB_MASTER_FILES_H_
#define QUOTEHUB_MASTER_FILES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/master_code.h"
#include "winport/os/file_system.h"

namespace quotehub {

inline constexpr std::size_t kStockCodeRecordSize = 33;
inline constexpr std::size_t kModifyRecordSize = 20;

// JMaster.Dat, then SMaster.Dat, from the stock table; the first failure.
winport::FileStatus WriteMasterFiles(std::string_view folder, const addon::tagMasterCode& master);
// Modify.Dat from `count` records of 20 bytes (the caller checked they are there).
winport::FileStatus WriteModifyFile(std::string_view folder, winport::ByteView records, std::int32_t count);

struct StockCodeEntry {
  std::string code;  // 7 bytes as stored
  std::string name;  // up to its zero, at most 26 bytes
};
// Nothing when the file's size is not a whole number of records.
std::optional<std::vector<StockCodeEntry>> ReadStockCodeFile(winport::ByteView file);
std::optional<std::vector<std::string>> ReadStockMasterFile(winport::ByteView file);

}  // namespace quotehub

#endif  // QUOTEHUB_MASTER_FILES_H_
