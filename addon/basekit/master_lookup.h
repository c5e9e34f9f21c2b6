// Looking instruments up in the host's master tables by code, `acode` and
// name, as the Basekit exports offer it.
//
// Every field is read inside its record: a name without its zero ends at the
// record's end.  A null master, a null or negative table, or a missing login
// block is "not found".  Pure functions over host-owned records; the host's
// thread calls them.
#ifndef BASEKIT_MASTER_LOOKUP_H_
#define BASEKIT_MASTER_LOOKUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "addon/master_code.h"

namespace basekit {

struct MasterHit {
  const unsigned char* record;
  const addon::MasterLayout* layout;
  std::int16_t kind() const { return layout->kind; }
  winport::ByteView bytes() const { return {record, layout->record_size}; }
  std::int32_t acode() const;
  std::string_view code() const;  // the code field up to its first zero
  std::string_view name() const;  // the name up to its zero or the record's end
};

// The kind of the `acode`'s range, or nothing.
std::optional<std::int16_t> KindOfACode(std::int32_t acode);

std::optional<MasterHit> FindMasterByCode(const addon::tagMasterCode* master, std::string_view code);
std::optional<MasterHit> FindMasterByACode(const addon::tagMasterCode* master, std::int32_t acode);
std::optional<MasterHit> FindMasterByName(const addon::tagMasterCode* master, std::string_view name);
// Stock, index and overseas records whose name, upper-cased (ASCII) and
// trimmed, equals `name` as given.
std::optional<MasterHit> FindMasterByNameTrim(const addon::tagMasterCode* master, std::string_view name);

std::string FindNameByCode(const addon::tagMasterCode* master, std::string_view code);
std::string FindNameByACode(const addon::tagMasterCode* master, std::int32_t acode);
std::string FindCodeByName(const addon::tagMasterCode* master, std::string_view name);
std::string ACodeByNameTrim(const addon::tagMasterCode* master, std::string_view name);
std::string ACodeToCode(const addon::tagMasterCode* master, std::int32_t acode);
std::int32_t CodeToACode(const addon::tagMasterCode* master, std::string_view code);

// 1 when the first `n` characters of `text` are all digits.
int IsDigit(std::string_view text, int n);
// The server date of the current login, 0 without one.
std::int32_t GetToday(const addon::tagMasterCode* master);

}  // namespace basekit

#endif  // BASEKIT_MASTER_LOOKUP_H_
