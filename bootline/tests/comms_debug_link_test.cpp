#include "bootline/comms_debug_link.h"

#include <gtest/gtest.h>

#include "bootline/registered_messages.h"
#include "bytes.h"
#include "test_owner.h"
#include "winport/text.h"

namespace bootline {
namespace {

using namespace winport;

TEST(CommsDebugLinkTest, LinksToTheViewerThatAnswersWithItsHandle) {
  testing::RecordingWindow login("LoginWnd");
  testing::RecordingWindow viewer("_CommsDbgClass");
  WPARAM offered_wparam = 0;
  LPARAM offered_lparam = 0;
  viewer.on_message = [&](const testing::Received& r) {
    if (r.message == Messages().handle_control) {
      offered_wparam = r.wParam;
      offered_lparam = r.lParam;
    }
  };
  CommsDebugLink link;
  link.Log("before");  // nobody listens yet
  // The recording viewer answers 0, so it is not taken.
  link.Link(login.hwnd());
  EXPECT_FALSE(link.linked());
  EXPECT_EQ(offered_wparam, 0x20003u);
  EXPECT_EQ(offered_lparam, static_cast<LPARAM>(login.hwnd()));

  // The viewer's own word links it; its word with high word 0 unlinks it.
  link.OnHandleControl(MAKELONG(3, 1), static_cast<LPARAM>(viewer.hwnd()));
  ASSERT_TRUE(link.linked());
  link.Log("line");
  link.SendData(kDebugOutgoingPacket, testing::ToBytes("pkt"));
  link.OnHandleControl(MAKELONG(3, 0), 0);
  EXPECT_FALSE(link.linked());
  link.Log("after");

  std::vector<std::pair<std::uintptr_t, std::string>> copies;
  for (const auto& r : viewer.received()) {
    if (r.message == WM_COPYDATA) copies.emplace_back(r.copy_kind, r.copy_data);
  }
  const std::vector<std::pair<std::uintptr_t, std::string>> expected = {{1, "line"}, {3, "pkt"}};
  EXPECT_EQ(copies, expected);
}

}  // namespace
}  // namespace bootline
