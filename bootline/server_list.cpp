#include "bootline/server_list.h"

#include <fstream>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>

#include "winport/clock.h"
#include "winport/ini.h"
#include "winport/path.h"
#include "winport/text.h"

namespace bootline {

namespace {

constexpr int kMaxCount = 99;  // sections are numbered with two digits
constexpr int kDefaultRatio = 100;

// ip.dat as read once, looked up as the profile functions look up: names
// without case, the first section and the first key of a name, values trimmed
// and unquoted.  A missing file reads as an empty one.
class IpDat {
 public:
  explicit IpDat(const std::string& file) : bytes_(ReadAll(file)), lines_(winport::ParseIni(bytes_)) {}
  IpDat(const IpDat&) = delete;
  IpDat& operator=(const IpDat&) = delete;

  // The value cut to `size` - 1 bytes; `def` without trailing blanks when
  // the key is missing.
  std::string Text(std::string_view section, std::string_view key, std::string_view def,
                   std::size_t size = 4096) const {
    const std::optional<std::string_view> value = Value(section, key);
    std::string text = value ? std::string(*value) : winport::TrimRight(def);
    if (text.size() >= size) text.resize(size - 1);
    return text;
  }

  // The value's leading number; `def` when the key is missing or the number
  // lies outside [low, high].
  int Number(std::string_view section, std::string_view key, int def, int low, int high) const {
    const std::optional<std::string_view> value = Value(section, key);
    if (!value) return def;
    const int number = winport::ToInt(*value);
    return number >= low && number <= high ? number : def;
  }

 private:
  static std::string ReadAll(const std::string& file) {
    std::ifstream in(winport::MapPath(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const {
    using Kind = winport::IniLine::Kind;
    bool inside = false;
    for (const winport::IniLine& line : lines_) {
      if (line.kind == Kind::kSection) {
        if (inside) return std::nullopt;
        inside = winport::EqualsNoCase(line.name, section);
      } else if (inside && line.kind == Kind::kEntry && winport::EqualsNoCase(line.name, key)) {
        return line.value;
      }
    }
    return std::nullopt;
  }

  const std::string bytes_;
  const std::vector<winport::IniLine> lines_;  // views into bytes_
};

ServerEntry Section(const IpDat& ip_dat, int number, const ServerEntry& current) {
  const std::string section = winport::Format("%02d", number);
  return ServerEntry{ip_dat.Text(section, "IP", current.ip), ip_dat.Text(section, "SRVNAME", current.name, 256)};
}

}  // namespace

ServerList::ServerList(std::string ip_dat, RandomSource random)
    : ip_dat_(std::move(ip_dat)), random_(std::move(random)) {
  if (!random_) {
    auto generator = std::make_shared<std::mt19937>(static_cast<unsigned>(winport::GetClock().LocalMs()));
    random_ = [generator] { return static_cast<int>((*generator)() % 100); };
  }
}

std::optional<ServerEntry> ServerList::ChooseServer(const ServerEntry& current) {
  const IpDat ip_dat(ip_dat_);
  count_ = ip_dat.Number("TOTAL", "COUNT", 0, 0, kMaxCount);
  if (count_ == 0) return std::nullopt;
  const int r = random_();
  int sum = 0;
  for (int number = 1; number <= count_; ++number) {
    sum += ip_dat.Number(winport::Format("%02d", number), "RATIO", kDefaultRatio, 0, 100);
    if (sum >= r) {
      index_ = number;
      return Section(ip_dat, number, current);
    }
  }
  index_ = 1;
  return std::nullopt;
}

ServerEntry ServerList::NextServer(const ServerEntry& current) {
  index_ = index_ >= count_ ? 1 : index_ + 1;
  return Section(IpDat(ip_dat_), index_, current);
}

ServerEntry ServerList::MockServer(const std::string& default_name) const {
  const IpDat ip_dat(ip_dat_);
  const std::string section = winport::cp949(u8"모의투자");
  return ServerEntry{ip_dat.Text(section, "IP", ""), ip_dat.Text(section, "SRVNAME", default_name, 256)};
}

}  // namespace bootline
