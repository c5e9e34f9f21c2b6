#include "app/local_address.h"

#include <gtest/gtest.h>

#include "app/netbios_mac.h"

namespace bootline {
namespace {

// The address library answers for a server on the loopback network; its
// answer is taken as it is (the host-name fallback would look the host up).
TEST(LocalAddressTest, TheAddressLibraryAnswers) {
  std::string adapter;
  if (GetNetbiosMac(&adapter) == 0) GTEST_SKIP() << "no network adapter: the library leaves the MAC empty";
  const LocalAddress local = GetLocalAddress("127.0.0.1", 15311);
  EXPECT_EQ(local.ip, "127.0.0.1");
  EXPECT_EQ(local.mac, adapter);
}

}  // namespace
}  // namespace bootline
