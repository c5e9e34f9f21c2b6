// Feeds arbitrary bytes to the readers of the stock code file and the stock
// master file: a file of whole records is read record by record, anything
// else is refused, and no field is read past its record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "master_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const winport::ByteView file(data, size);
  if (const auto entries = quotehub::ReadStockCodeFile(file)) {
    if (entries->size() * quotehub::kStockCodeRecordSize != size) std::abort();
    for (const quotehub::StockCodeEntry& entry : *entries) {
      if (entry.code.size() != 7 || entry.name.size() > 26) std::abort();
    }
  } else if (size % quotehub::kStockCodeRecordSize == 0) {
    std::abort();
  }
  if (const auto records = quotehub::ReadStockMasterFile(file)) {
    if (records->size() * addon::kStockLayout.record_size != size) std::abort();
  }
  return 0;
}
