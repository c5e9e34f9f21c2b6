/*
 * Reads server addresses from a profile file, picks one by a weighted draw and steps through the
 * sections in turn. ChooseServer stores the section count and the picked index, and NextServer
 * moves on from them, so the pick normally comes first. A key missing from a section falls back to
 * the caller's current server.
 */
#include "app/server_list.h"

#include <memory>
#include <random>
#include <string_view>

#include "winport/os/clock.h"
#include "winport/os/ini.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

constexpr int kMaxCount = 99;  // sections are numbered with two digits
constexpr int kDefaultRatio = 100;

// The value's leading number; `def` when the key is missing or the number
// lies outside [low, high] (`def` lies inside).
int Number(const winport::ProfileSnapshot& ip_dat, std::string_view section, std::string_view key, int def, int low,
           int high) {
  const int number = ip_dat.Int(section, key, def);
  return number >= low && number <= high ? number : def;
}

ServerEntry Section(const winport::ProfileSnapshot& ip_dat, int number, const ServerEntry& current) {
  const std::string section = winport::Format("%02d", number);
  return ServerEntry{ip_dat.Text(section, "IP", current.ip), ip_dat.Text(section, "SRVNAME", current.name, 256)};
}

}  // namespace

ServerList::ServerList(std::string ip_dat, RandomSource random)
    : ip_dat_(std::move(ip_dat)), random_(std::move(random)) {
  if (!random_) {
    auto generator = std::make_shared<std::mt19937>(static_cast<unsigned>(winport::GetClock().LocalMs()));
    // The shared pointer makes copies of this function draw from one sequence instead of each
    // repeating it.
    random_ = [generator] { return static_cast<int>((*generator)() % 100); };
  }
}

std::optional<ServerEntry> ServerList::ChooseServer(const ServerEntry& current) {
  const winport::ProfileSnapshot ip_dat(ip_dat_);
  count_ = Number(ip_dat, "TOTAL", "COUNT", 0, 0, kMaxCount);
  // With count_ now 0, a following NextServer goes to section 01.
  if (count_ == 0) return std::nullopt;
  const int r = random_();
  int sum = 0;
  for (int number = 1; number <= count_; ++number) {
    sum += Number(ip_dat, winport::Format("%02d", number), "RATIO", kDefaultRatio, 0, 100);
    // The first section whose running total reaches the draw wins. With ratios 30 and 70 and a
    // draw of 45, section 01 gives 30, too little, and section 02 gives 100.
    if (sum >= r) {
      index_ = number;
      return Section(ip_dat, number, current);
    }
  }
  // The ratios added up to less than the draw; count_ stays set, so NextServer would go on to 02.
  index_ = 1;
  return std::nullopt;
}

ServerEntry ServerList::NextServer(const ServerEntry& current) {
  // With a count of 3, index 2 goes to 3 and 3 goes to 1.
  index_ = index_ >= count_ ? 1 : index_ + 1;
  return Section(winport::ProfileSnapshot(ip_dat_), index_, current);
}

ServerEntry ServerList::MockServer(const std::string& default_name) const {
  const winport::ProfileSnapshot ip_dat(ip_dat_);
  const std::string section = winport::cp949(u8"모의투자");
  return ServerEntry{ip_dat.Text(section, "IP", ""), ip_dat.Text(section, "SRVNAME", default_name, 256)};
}

}  // namespace bootline
