#include "bootline/server_list.h"

#include <random>

#include "winport/clock.h"
#include "winport/ini.h"
#include "winport/text.h"

namespace bootline {

ServerList::ServerList(std::string ip_dat, RandomSource random)
    : ip_dat_(std::move(ip_dat)), random_(std::move(random)) {
  if (!random_) {
    auto generator = std::make_shared<std::mt19937>(static_cast<unsigned>(winport::GetClock().LocalMs()));
    random_ = [generator] { return static_cast<int>((*generator)() % 100); };
  }
}

ServerEntry ServerList::Section(int number, const ServerEntry& current) const {
  const std::string section = winport::Format("%02d", number);
  return ServerEntry{winport::GetProfileText(section, "IP", current.ip, ip_dat_),
                     winport::GetProfileText(section, "SRVNAME", current.name, ip_dat_, 256)};
}

std::optional<ServerEntry> ServerList::ChooseServer(const ServerEntry& current) {
  count_ = static_cast<int>(winport::GetPrivateProfileInt("TOTAL", "COUNT", 0, ip_dat_.c_str()));
  if (count_ <= 0) return std::nullopt;
  const int r = random_();
  int sum = 0;
  for (int number = 1; number <= count_; ++number) {
    sum += static_cast<int>(
        winport::GetPrivateProfileInt(winport::Format("%02d", number).c_str(), "RATIO", 100, ip_dat_.c_str()));
    if (sum >= r) {
      index_ = number;
      return Section(number, current);
    }
  }
  index_ = 1;
  return std::nullopt;
}

ServerEntry ServerList::NextServer(const ServerEntry& current) {
  index_ = index_ >= count_ ? 1 : index_ + 1;
  return Section(index_, current);
}

ServerEntry ServerList::MockServer(const std::string& default_name) const {
  const std::string section = winport::cp949(u8"모의투자");
  return ServerEntry{winport::GetProfileText(section, "IP", "", ip_dat_),
                     winport::GetProfileText(section, "SRVNAME", default_name, ip_dat_, 256)};
}

}  // namespace bootline
