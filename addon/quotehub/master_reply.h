// The master reply's blocks into the host's master tables.
//
// A block of kind 1101, 1103 or 1109 replaces the stock, index or overseas
// table with a copy of its records; the copies belong to the MasterStore
// (one owner per table), which frees a table only after the host's pointer
// has moved to its successor.  Host's thread.
#ifndef QUOTEHUB_MASTER_REPLY_H_
#define QUOTEHUB_MASTER_REPLY_H_

#include <cstdint>
#include <vector>

#include "addon/master_code.h"
#include "history_reply.h"

namespace quotehub {

class MasterStore {
 public:
  // Copies the block at `offset` into the table of its kind; returns the
  // offset after it, -1 for another kind, a negative count or a block that
  // passes the end of the data.
  std::int64_t ReadMasterList(addon::tagMasterCode& master, winport::ByteView data, std::int64_t offset,
                              const MiddleHeader& header);

 private:
  std::vector<unsigned char> stock_, index_, overseas_;
};

}  // namespace quotehub

#endif  // QUOTEHUB_MASTER_REPLY_H_
