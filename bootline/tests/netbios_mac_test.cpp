/*
 * Runs GetNetbiosMac over a made-up adapter tree in the sandbox, where each adapter is a folder
 * holding an ifindex and an address file.
 */
#include "app/netbios_mac.h"

#include <gtest/gtest.h>

#include <fstream>

#include "winport/testing/temp_sandbox.h"

namespace bootline {
namespace {

class NetbiosMacTest : public winport::testing::TempSandboxTest {
 protected:
  void AddInterface(const std::string& name, const std::string& index, const std::string& address) {
    WriteHostFile("net/" + name + "/ifindex", index + "\n");
    WriteHostFile("net/" + name + "/address", address + "\n");
  }
};

// lo has index 1 but its all-zero address is passed over, so eth0 (2) beats eth1 (3) although it
// is written later.
TEST_F(NetbiosMacTest, TheLowestNumberedAdapterWithAnAddressWins) {
  AddInterface("lo", "1", "00:00:00:00:00:00");
  AddInterface("eth1", "3", "AA:BB:CC:DD:EE:FF");
  AddInterface("eth0", "2", "00:1a:2b:3c:4d:5e");
  AddInterface("tun0", "4", "");
  std::string mac;
  EXPECT_EQ(GetNetbiosMac(&mac, root() / "net"), 1);
  EXPECT_EQ(mac, "001a2b3c4d5e");
}

// The output string is overwritten even when the result is 0.
TEST_F(NetbiosMacTest, NoAdapterGivesTwelveZeros) {
  AddInterface("lo", "1", "00:00:00:00:00:00");
  std::string mac = "unchanged";
  EXPECT_EQ(GetNetbiosMac(&mac, root() / "net"), 0);
  EXPECT_EQ(mac, "000000000000");
  EXPECT_EQ(GetNetbiosMac(&mac, root() / "missing"), 0);
  EXPECT_EQ(mac, "000000000000");
}

}  // namespace
}  // namespace bootline
