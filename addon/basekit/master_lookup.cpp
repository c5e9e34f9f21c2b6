/*
 * Searches the host's master tables for an instrument by code, name or acode and converts between
 * the three. A search pairs a table with its record layout, walks the records from the start and
 * returns the first match as a MasterHit, which points into the host's memory. The text and number
 * functions run one such search and take a field from the hit, giving an empty text or -1 when
 * nothing matched. Nothing is cached, so a hit can be used only while the host's table stays in
 * place.
 */
#include "master_lookup.h"

#include <array>
#include <span>

#include "winport/base/text.h"

namespace basekit {
namespace {

using addon::MasterArray;
using addon::MasterLayout;
using addon::tagMasterCode;

// The class library's trim: every byte up to the blank, control bytes included.
constexpr std::string_view kBlankOrControl{
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c"
    "\x1d\x1e\x1f\x20\x00",
    33};

// Ties a host array to the layout that describes it. The two must belong together, because the
// layout's record size sets the step of the scan. Neither pointer is owned.
struct Table {
  const MasterArray* array;
  const MasterLayout* layout;
};

// Linear search that returns the first record the predicate accepts, so among duplicates the
// earliest wins. A null record block or a count of zero or less is an empty table.
template <typename Match>
std::optional<MasterHit> Scan(Table table, Match match) {
  const MasterArray& array = *table.array;
  if (array.records == nullptr || array.count <= 0) return std::nullopt;
  for (std::int32_t i = 0; i < array.count; ++i) {
    // The index is widened before the multiplication so that the byte offset is computed in size_t
    // and not in 32-bit signed arithmetic.
    const MasterHit hit{array.records + static_cast<std::size_t>(i) * table.layout->record_size, table.layout};
    if (match(hit)) return hit;
  }
  return std::nullopt;
}

// Tries the tables in the order given; a hit in an earlier table hides equal entries in later
// ones.
template <typename Match>
std::optional<MasterHit> ScanInOrder(std::span<const Table> tables, Match match) {
  for (const Table& table : tables) {
    if (auto hit = Scan(table, match)) return hit;
  }
  return std::nullopt;
}

// Both texts up to their first zero and at most `n` bytes, as strncmp compares.
bool CodePrefixEquals(const MasterHit& hit, std::string_view code, std::size_t n) {
  // With n at 6, "123456AB" is cut to "123456" and matches a stored "123456". A shorter "1234"
  // does not match it, since both sides must be equal in length after the cut.
  const std::string_view given = code.substr(0, code.find('\0')).substr(0, n);
  return winport::FieldText(hit.bytes(), {hit.layout->code.offset, n}) == given;
}

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

// The acode lies at one common offset in each layout, so unlike code and name it needs no layout
// entry.
std::int32_t MasterHit::acode() const {
  return static_cast<std::int32_t>(winport::little_endian::Load32(bytes(), addon::kAcodeOffset));
}
std::string_view MasterHit::code() const { return winport::FieldText(bytes(), layout->code); }
std::string_view MasterHit::name() const { return winport::FieldText(bytes(), layout->name); }

// The bounds are exclusive, so 30,000,000 itself has no kind, and neither has anything from
// 60,000,000 to 70,000,000 or from 80,000,000 to 90,000,000. The ranges repeat those in
// FindMasterByACode and must be changed together with them.
std::optional<std::int16_t> KindOfACode(std::int32_t acode) {
  if (acode > 10'000'000 && acode < 30'000'000) return addon::MASTER_STOCK;
  if (acode > 30'000'000 && acode < 40'000'000) return addon::MASTER_INDEX;
  if (acode > 40'000'000 && acode < 50'000'000) return addon::MASTER_FUTURES;
  if (acode > 50'000'000 && acode < 60'000'000) return addon::MASTER_OPTIONS;
  if (acode > 70'000'000 && acode < 80'000'000) return addon::MASTER_STOCK;
  if (acode > 90'000'000 && acode < 100'000'000) return addon::MASTER_US;
  return std::nullopt;
}

std::optional<MasterHit> FindMasterByCode(const tagMasterCode* master, std::string_view code) {
  if (master == nullptr) return std::nullopt;
  struct Compared {
    Table table;
    std::size_t n;
  };
  // Stock codes are compared over 6 bytes and the others over 8. Stocks come first, so an 8-byte
  // code whose first 6 bytes equal a stock's code finds that stock. The stock_list table is not
  // searched here.
  const std::array<Compared, 5> order{{{{&master->stock, &addon::kStockLayout}, 6},
                                       {{&master->index, &addon::kIndexLayout}, 8},
                                       {{&master->futures, &addon::kFuturesLayout}, 8},
                                       {{&master->options, &addon::kOptionsLayout}, 8},
                                       {{&master->overseas, &addon::kUsLayout}, 8}}};
  for (const Compared& each : order) {
    if (auto hit = Scan(each.table, [&](const MasterHit& h) { return CodePrefixEquals(h, code, each.n); })) return hit;
  }
  return std::nullopt;
}

std::optional<MasterHit> FindMasterByACode(const tagMasterCode* master, std::int32_t acode) {
  if (master == nullptr) return std::nullopt;
  // The number alone decides the one table to scan. 75,000,000 is looked up in stock_list, though
  // KindOfACode gives it the same kind as the stock table.
  Table table{};
  if (acode > 10'000'000 && acode < 30'000'000) {
    table = {&master->stock, &addon::kStockLayout};
  } else if (acode > 30'000'000 && acode < 40'000'000) {
    table = {&master->index, &addon::kIndexLayout};
  } else if (acode > 40'000'000 && acode < 50'000'000) {
    table = {&master->futures, &addon::kFuturesLayout};
  } else if (acode > 50'000'000 && acode < 60'000'000) {
    table = {&master->options, &addon::kOptionsLayout};
  } else if (acode > 70'000'000 && acode < 80'000'000) {
    table = {&master->stock_list, &addon::kStockListLayout};
  } else if (acode > 90'000'000 && acode < 100'000'000) {
    table = {&master->overseas, &addon::kUsLayout};
  } else {
    return std::nullopt;
  }
  return Scan(table, [acode](const MasterHit& hit) { return hit.acode() == acode; });
}

std::optional<MasterHit> FindMasterByName(const tagMasterCode* master, std::string_view name) {
  if (master == nullptr) return std::nullopt;
  const std::string_view wanted = UpToZero(name);
  const std::array<Table, 5> order{{{&master->stock, &addon::kStockLayout},
                                    {&master->index, &addon::kIndexLayout},
                                    {&master->futures, &addon::kFuturesLayout},
                                    {&master->options, &addon::kOptionsLayout},
                                    {&master->overseas, &addon::kUsLayout}}};
  // Whole names are compared, byte for byte, against the name field of each record.
  return ScanInOrder(order, [wanted](const MasterHit& hit) { return hit.name() == wanted; });
}

std::optional<MasterHit> FindMasterByNameTrim(const tagMasterCode* master, std::string_view name) {
  if (master == nullptr) return std::nullopt;
  // The given name is only cut at its first zero. A lower-case ASCII letter or an outer blank in
  // it can never match, because the stored side has neither after the conversion below.
  const std::string_view wanted = UpToZero(name);
  // Futures and options are left out, so their names are not found by this search.
  const std::array<Table, 3> order{{{&master->stock, &addon::kStockLayout},
                                    {&master->index, &addon::kIndexLayout},
                                    {&master->overseas, &addon::kUsLayout}}};
  // The stored name is upper-cased in a copy: the host's table stays as the server sent it.
  return ScanInOrder(order, [wanted](const MasterHit& hit) {
    return winport::Trim(winport::ToUpperAscii(hit.name()), kBlankOrControl) == wanted;
  });
}

// The name is copied into a string, so the result stays valid even if the host's table changes
// later.
std::string FindNameByCode(const tagMasterCode* master, std::string_view code) {
  const auto hit = FindMasterByCode(master, code);
  return hit ? std::string(hit->name()) : std::string();
}

std::string FindNameByACode(const tagMasterCode* master, std::int32_t acode) {
  const auto hit = FindMasterByACode(master, acode);
  return hit ? std::string(hit->name()) : std::string();
}

std::string FindCodeByName(const tagMasterCode* master, std::string_view name) {
  const auto hit = FindMasterByName(master, name);
  return hit ? std::string(hit->code()) : std::string();
}

std::string ACodeByNameTrim(const tagMasterCode* master, std::string_view name) {
  const auto hit = FindMasterByNameTrim(master, name);
  return hit ? std::to_string(hit->acode()) : std::string();
}

std::string ACodeToCode(const tagMasterCode* master, std::int32_t acode) {
  const auto hit = FindMasterByACode(master, acode);
  if (!hit) return {};
  // The trim set holds the zero byte as well as blanks and control bytes, so padding of either
  // sort is removed from the code.
  return winport::Trim(winport::FieldBytes(hit->bytes(), hit->layout->code), kBlankOrControl);
}

// Takes the first hit in FindMasterByCode's table order, with its 6-byte comparison for stocks.
std::int32_t CodeToACode(const tagMasterCode* master, std::string_view code) {
  const auto hit = FindMasterByCode(master, code);
  return hit ? hit->acode() : -1;
}

// Tests the first n characters only and needs that many: "12a" with n at 2 gives 1, "12" with n at
// 3 gives 0. An n of zero or less gives 0.
int IsDigit(std::string_view text, int n) {
  if (text.empty() || n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return 0;
  }
  return 1;
}

// Reads the date field afresh on each call, so a change the host makes to its configuration shows
// at once.
std::int32_t GetToday(const tagMasterCode* master) {
  if (master == nullptr || master->main_config == nullptr) return 0;
  return static_cast<std::int32_t>(
      winport::little_endian::Load32(master->main_config->bytes, addon::main_config::kServerDate.offset));
}

}  // namespace basekit
