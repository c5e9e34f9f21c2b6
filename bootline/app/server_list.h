// The server list ip.dat: the pick by ratios (ChooseServer) and the turn to
// the next server (NextServer).
//
// ip.dat is a profile file: [TOTAL] COUNT, then sections "01", "02" ... with
// IP, SRVNAME and RATIO (percent, default 100), and "모의투자" for the
// mock-investment server.  Each call reads the file once.  A COUNT outside
// 0..99 is taken as 0 (no pick) and a RATIO outside 0..100 as 100, so a
// malformed file costs at most 99 sections.  The random draw comes from an
// injectable source so the pick can be tested; the default draws from a
// generator seeded with winport's clock.  Used on the login window's thread
// only.
#ifndef BOOTLINE_APP_SERVER_LIST_H_
#define BOOTLINE_APP_SERVER_LIST_H_

#include <functional>
#include <optional>
#include <string>

namespace bootline {

struct ServerEntry {
  std::string ip;
  std::string name;
};

class ServerList {
 public:
  // r in 0..99.
  using RandomSource = std::function<int()>;

  // `ip_dat` is the file's Windows path; without `random` the draw comes
  // from a generator seeded with winport's clock.  In the calls below,
  // `current` gives the defaults of IP and SRVNAME.
  ServerList(std::string ip_dat, RandomSource random = {});

  // The pick by ratios; nothing when COUNT is 0 or no section qualifies (the
  // index then is 1).
  std::optional<ServerEntry> ChooseServer(const ServerEntry& current);
  // The next section, wrapping from the count back to 1.
  ServerEntry NextServer(const ServerEntry& current);
  // The mock-investment server (empty IP when there is none).
  ServerEntry MockServer(const std::string& default_name) const;

  int index() const { return index_; }
  int count() const { return count_; }

 private:
  std::string ip_dat_;
  RandomSource random_;
  int index_ = 1;
  int count_ = 1;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_SERVER_LIST_H_
