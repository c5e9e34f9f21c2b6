/*
 * Copies one block of a master reply into memory the store owns and points the host's matching
 * table at the copy. The returned offset is where the next block would start, and a refused block
 * leaves the tables as they were.
 */
#include "master_reply.h"

namespace quotehub {

std::int64_t MasterStore::ReadMasterList(addon::tagMasterCode& master, winport::ByteView data, std::int64_t offset,
                                         const MiddleHeader& header) {
  const addon::MasterLayout* layout = nullptr;
  addon::MasterArray* array = nullptr;
  std::vector<unsigned char>* store = nullptr;
  switch (header.code) {
    case addon::MASTER_STOCK: layout = &addon::kStockLayout, array = &master.stock, store = &stock_; break;
    case addon::MASTER_INDEX: layout = &addon::kIndexLayout, array = &master.index, store = &index_; break;
    case addon::MASTER_US: layout = &addon::kUsLayout, array = &master.overseas, store = &overseas_; break;
    default: return -1;
  }
  const std::int64_t size = static_cast<std::int64_t>(layout->record_size);
  const std::int64_t available = static_cast<std::int64_t>(data.size()) - offset;
  // Dividing the bytes left avoids multiplying an unchecked count: with 112-byte records and 250
  // bytes left, 250 / 112 is 2, so a count of 3 is refused.
  if (header.count < 0 || offset < 0 || available < 0 || header.count > available / size) return -1;
  const winport::ByteView block =
      data.sub(static_cast<std::size_t>(offset), static_cast<std::size_t>(header.count * size));
  std::vector<unsigned char> copy(block.data(), block.data() + block.size());
  array->records = copy.empty() ? nullptr : copy.data();
  array->count = header.count;
  // The swap exchanges buffers without moving bytes, so the pointer taken from `copy` above stays
  // valid.
  store->swap(copy);  // the old table is freed here, after the host's pointer left it
  return offset + header.count * size;
}

}  // namespace quotehub
