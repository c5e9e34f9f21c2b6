/*
 * Checks the launcher's links to two debugging viewers, using recording windows that are found by
 * their class names. The first viewer is offered the login window's handle and becomes linked only
 * by its own message; log lines and packets then reach it as WM_COPYDATA. The second exchanges
 * window handles with the launcher through a greeting message. In both cases the tests compare
 * what the viewer window recorded with the state the link reports.
 */
#include "app/comms_debug_link.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/registered_messages.h"
#include "bytes.h"
#include "test_owner.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

using namespace winport;

TEST(CommsDebugLinkTest, LinksToTheViewerThatAnswersWithItsHandle) {
  testing::RecordingWindow login("LoginWnd");
  testing::RecordingWindow viewer("_CommsDbgClass");
  WPARAM offered_wparam = 0;
  LPARAM offered_lparam = 0;
  // Returning no value leaves the answer to the recording window, which is why the offer alone
  // does not link.
  viewer.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == Messages().handle_control) {
      offered_wparam = wParam;
      offered_lparam = lParam;
    }
    return std::nullopt;
  };
  CommsDebugLink link;
  link.Log("before");  // nobody listens yet
  // The recording viewer answers 0, so it is not taken.
  link.Link(login.hwnd());
  EXPECT_FALSE(link.linked());
  // The offer has 3 in its low word and 2 in its high word. The viewer's replies below keep the 3
  // and put 1 in the high word to link, 0 to unlink.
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
  for (const auto& r : viewer.UserMessages()) {
    if (r.message == WM_COPYDATA) copies.emplace_back(r.copy_kind, r.copy_data);
  }
  // "before" and "after" are missing because nothing is sent while unlinked. Log lines travel as
  // kind 1, the outgoing packet as kind 3.
  const std::vector<std::pair<std::uintptr_t, std::string>> expected = {{1, "line"}, {3, "pkt"}};
  EXPECT_EQ(copies, expected);
}

TEST(CommsDebugLinkTest, GreetsTheCommsLogViewerAndAnswersItsAnnouncement) {
  testing::RecordingWindow login("LoginWnd");
  testing::RecordingWindow log_viewer("CommsDbg");
  const UINT greeting = Messages().startmain_hwnd_commslog;
  // Goes through the whole record on each call, so the later expectation contains the first
  // greeting again.
  const auto greetings = [&] {
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    for (const auto& r : log_viewer.UserMessages()) {
      if (r.message == greeting) seen.emplace_back(r.wParam, r.lParam);
    }
    return seen;
  };
  CommsDebugLink link;
  link.AnnounceToCommsLog(login.hwnd());
  // Pending messages are handled first, so that a posted greeting has reached the viewer before
  // its record is read.
  PumpPending();
  const LPARAM login_handle = static_cast<LPARAM>(login.hwnd());
  EXPECT_EQ(greetings(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, login_handle}}));

  // The viewer's own announcement asking for an answer (wParam 0) is answered
  // with wParam 1; one that asks for none is only kept.
  EXPECT_EQ(link.OnCommsLogHwnd(login.hwnd(), 0, static_cast<LPARAM>(log_viewer.hwnd())), 1);
  // Both calls return 1, so the return value does not tell whether an answer went out; only the
  // greetings show it.
  EXPECT_EQ(link.OnCommsLogHwnd(login.hwnd(), 1, static_cast<LPARAM>(log_viewer.hwnd())), 1);
  PumpPending();
  EXPECT_EQ(greetings(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, login_handle}, {1, login_handle}}));
  EXPECT_EQ(link.comms_log_viewer(), log_viewer.hwnd());

  EXPECT_EQ(link.OnCommsLogClosed(), 0);
  // Closing clears the kept handle, so the link no longer points to a viewer that has gone.
  EXPECT_EQ(link.comms_log_viewer(), 0u);
}

TEST(CommsDebugLinkTest, NoCommsLogViewerNoGreeting) {
  testing::RecordingWindow login("LoginWnd");
  CommsDebugLink link;
  link.AnnounceToCommsLog(login.hwnd());  // no window of class "CommsDbg": nothing happens
  PumpPending();
  EXPECT_EQ(link.comms_log_viewer(), 0u);
}

}  // namespace
}  // namespace bootline
