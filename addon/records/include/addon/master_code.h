// The master tables of every instrument and the login block, as the add-on's
// host allocates and owns them; the packages read and fill them.
//
// An instrument is named by its `acode`, whose range tells its kind.  Each
// master table is an array of fixed-size records exactly as the server sent
// them (little-endian); MasterLayout names the fields the look-ups read.
// tagMAIN_CONFIG is the 392-byte login block at the offsets of kMainConfig.
#ifndef ADDON_MASTER_CODE_H_
#define ADDON_MASTER_CODE_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "winport/base/bytes.h"

namespace addon {

enum MasterKind : std::int16_t {
  MASTER_STOCK = 1101,
  MASTER_INDEX = 1103,
  MASTER_FUTURES = 1104,
  MASTER_OPTIONS = 1105,
  MASTER_US = 1109,
};

// The login block; bytes nobody wrote are zero.
struct tagMAIN_CONFIG {
  std::array<unsigned char, 392> bytes{};
};

// The server date of the login (yyyymmdd), held twice in the block.
namespace main_config {
inline constexpr winport::Field kServerDate{12, 4};
inline constexpr winport::Field kServerDateAgain{372, 4};
}  // namespace main_config

// One master table: `count` records of its kind's size from `records`.
struct MasterArray {
  unsigned char* records = nullptr;
  std::int32_t count = 0;
};

// The pairs in the host's order, then the login block of the current login.
struct tagMasterCode {
  MasterArray index;
  MasterArray futures;
  MasterArray options;
  MasterArray overseas;
  MasterArray stock_list;  // the stock-like list of the 70,000,000 range
  MasterArray stock;
  std::array<unsigned char, 24> host_reserved{};
  tagMAIN_CONFIG* main_config = nullptr;
};

// Where a kind's records keep their fields.  The name is zero-terminated
// inside the record; `name` runs to the record's end.
struct MasterLayout {
  std::int16_t kind;
  std::size_t record_size;
  winport::Field code;
  winport::Field name;
};

inline constexpr std::size_t kAcodeOffset = 4;
inline constexpr MasterLayout kStockLayout{MASTER_STOCK, 112, {16, 7}, {36, 112 - 36}};
inline constexpr MasterLayout kStockListLayout{MASTER_STOCK, 368, {16, 7}, {36, 368 - 36}};
inline constexpr MasterLayout kIndexLayout{MASTER_INDEX, 100, {16, 10}, {26, 100 - 26}};
inline constexpr MasterLayout kFuturesLayout{MASTER_FUTURES, 272, {32, 8}, {40, 272 - 40}};
inline constexpr MasterLayout kOptionsLayout{MASTER_OPTIONS, 276, {36, 8}, {44, 276 - 44}};
inline constexpr MasterLayout kUsLayout{MASTER_US, 184, {12, 10}, {72, 184 - 72}};

// The 26 name bytes of a stock record that the stock code file keeps.
inline constexpr winport::Field kStockFileName{36, 26};

}  // namespace addon

#endif  // ADDON_MASTER_CODE_H_
