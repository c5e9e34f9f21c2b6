// The pick of a server from ip.dat by its ratios, and the turn to the next.
#include "app/server_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sandbox.h"

namespace bootline {
namespace {

class ServerListTest : public testing::SandboxTest {
 protected:
  // Must name the same file as the path in WriteIpDat: drive C: is the folder C of the sandbox.
  static constexpr char kIpDat[] = "C:\\Quillon\\Bin\\system\\ip.dat";
  void WriteIpDat(const std::string& text) { WriteHostFile("C/Quillon/Bin/system/ip.dat", text); }
};

TEST_F(ServerListTest, ThePickFollowsTheRatios) {
  WriteIpDat("[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nSRVNAME=one\nRATIO=30\n[02]\nIP=10.0.0.2\nRATIO=70\n");
  struct Case {
    const char* name;
    int r;
    std::string ip;
    std::string server_name;
    int index;
  };
  // The ratios add up from section to section, here to 30 and 100, and the first sum not below r
  // wins: 30 still takes 01, 31 takes 02. Section 02 has no SRVNAME, so the name passed in stays.
  const Case cases[] = {{"r 0", 0, "10.0.0.1", "one", 1},
                        {"r 30", 30, "10.0.0.1", "one", 1},
                        {"r 31", 31, "10.0.0.2", "current", 2},
                        {"r 99", 99, "10.0.0.2", "current", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The draw is passed in, so each case fixes r and knows its pick beforehand.
    ServerList list(kIpDat, [&] { return c.r; });
    const std::optional<ServerEntry> pick = list.ChooseServer(ServerEntry{"1.1.1.1", "current"});
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->ip, c.ip);
    EXPECT_EQ(pick->name, c.server_name);
    EXPECT_EQ(list.index(), c.index);
  }
  ServerList list(kIpDat, [] { return 99; });
  list.ChooseServer(ServerEntry{});
  EXPECT_EQ(list.NextServer(ServerEntry{}).ip, "10.0.0.1");  // from the last back to "01"
  EXPECT_EQ(list.NextServer(ServerEntry{}).ip, "10.0.0.2");
}

TEST_F(ServerListTest, NoSectionsPickNothing) {
  WriteIpDat("[TOTAL]\nCOUNT=0\n");
  ServerList list(kIpDat, [] { return 50; });
  EXPECT_FALSE(list.ChooseServer(ServerEntry{"1.1.1.1", "current"}));
  // The same list object sees the new file, because ChooseServer reads it afresh on each call.
  WriteIpDat("[TOTAL]\nCOUNT=1\n[01]\nIP=10.0.0.1\nRATIO=10\n");
  EXPECT_FALSE(list.ChooseServer(ServerEntry{"1.1.1.1", "current"}));  // r above every sum
  // index() is 1 although nothing was picked, so it does not show by itself that there was a pick.
  EXPECT_EQ(list.index(), 1);
}

TEST_F(ServerListTest, TheFileIsReadOnceForAPick) {
  WriteIpDat("[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=50\n[02]\nIP=10.0.0.2\nRATIO=50\n");
  // The file changes while the pick draws: the pick keeps to what it read.
  ServerList list(kIpDat, [this] {
    // If the file were read again after the draw, these ratios would sum to 0 and 100 and send r =
    // 10 to 10.0.0.9.
    WriteIpDat("[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.8\nRATIO=0\n[02]\nIP=10.0.0.9\nRATIO=100\n");
    return 10;
  });
  const std::optional<ServerEntry> pick = list.ChooseServer(ServerEntry{"1.1.1.1", "current"});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->ip, "10.0.0.1");
}

TEST_F(ServerListTest, CountsAndRatiosOutOfRangeAreTakenAsTheDefaults) {
  struct Case {
    const char* name;
    std::string ip_dat;
    std::optional<std::string> ip;  // nothing: no pick
  };
  const std::string two = "[01]\nIP=10.0.0.1\nRATIO=0\n[02]\nIP=10.0.0.2\nRATIO=0\n";
  // r is 50 throughout. With count 99 the sums are 0, 0 and then 100 at the missing 03, which
  // leaves the IP passed in; a count of 100 or more, or below 0, gives no pick. A ratio of -1000
  // counts as 100, so 01 wins; added as it stands, it would keep the sum below 50.
  const Case cases[] = {
      {"count 99", "[TOTAL]\nCOUNT=99\n" + two, "1.1.1.1"},  // "03", missing: ratio 100, current IP
      {"count 100", "[TOTAL]\nCOUNT=100\n" + two, std::nullopt},
      {"count past the integers", "[TOTAL]\nCOUNT=99999999999\n" + two, std::nullopt},
      {"negative count", "[TOTAL]\nCOUNT=-3\n" + two, std::nullopt},
      {"negative ratio", "[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=-1000\n[02]\nIP=10.0.0.2\nRATIO=0\n",
       "10.0.0.1"},
      {"ratio over 100", "[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=2147483647\n[02]\nIP=10.0.0.2\n",
       "10.0.0.1"},
      {"ratio 100 at the edge", "[TOTAL]\nCOUNT=2\n[01]\nIP=10.0.0.1\nRATIO=100\n[02]\nIP=10.0.0.2\n", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIpDat(c.ip_dat);
    ServerList list(kIpDat, [] { return 50; });
    const std::optional<ServerEntry> pick = list.ChooseServer(ServerEntry{"1.1.1.1", "current"});
    // Turns no pick into an empty optional, so that both outcomes compare with one column.
    EXPECT_EQ(pick ? std::optional<std::string>(pick->ip) : std::nullopt, c.ip);
  }
}

}  // namespace
}  // namespace bootline
