/*
 * Builds fake master tables by appending zero-filled records to one byte store per table, then
 * pointing the matching array of the master at that store. The store owns the bytes and the array
 * only borrows them, so both lookups must choose the same table for a layout.
 */
#include "addon/testing/master_tables.h"

#include "winport/base/bytes.h"

namespace addon::testing {

std::string MasterRecord(const MasterLayout& layout, std::int32_t acode, std::string_view code, std::string_view name) {
  std::string record(layout.record_size, '\0');
  winport::little_endian::Store32(record, kAcodeOffset, static_cast<std::uint32_t>(acode));
  winport::PutBytes(record, layout.code, code);
  winport::PutBytes(record, layout.name, name);
  return record;
}

void MasterTables::Add(const MasterLayout& layout, std::int32_t acode, std::string_view code, std::string_view name) {
  std::vector<unsigned char>& store = StoreOf(layout);
  const std::string record = MasterRecord(layout, acode, code, name);
  store.insert(store.end(), record.begin(), record.end());
  MasterArray& array = ArrayOf(layout);
  // The insert may move the store, so the pointer is set again after each record; one copied out
  // before an Add may dangle.
  array.records = store.data();
  array.count = static_cast<std::int32_t>(store.size() / layout.record_size);
}

MasterArray& MasterTables::ArrayOf(const MasterLayout& layout) {
  // Compared by address and ahead of the kind, so a copy of this layout would be routed by its
  // kind instead.
  if (&layout == &kStockListLayout) return master_.stock_list;
  switch (layout.kind) {
    case MASTER_STOCK: return master_.stock;
    case MASTER_INDEX: return master_.index;
    case MASTER_FUTURES: return master_.futures;
    case MASTER_OPTIONS: return master_.options;
    default: return master_.overseas;
  }
}

std::vector<unsigned char>& MasterTables::StoreOf(const MasterLayout& layout) {
  if (&layout == &kStockListLayout) return stock_list_;
  switch (layout.kind) {
    case MASTER_STOCK: return stock_;
    case MASTER_INDEX: return index_;
    case MASTER_FUTURES: return futures_;
    case MASTER_OPTIONS: return options_;
    default: return overseas_;
  }
}

}  // namespace addon::testing
