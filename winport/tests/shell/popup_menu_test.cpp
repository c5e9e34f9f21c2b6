// Shortcut menus: the chooser picks, the owner receives the command.
#include "winport/shell/popup_menu.h"

#include <gtest/gtest.h>

#include "winport/testing/recording_window.h"
#include "winport/ui/message_loop.h"

namespace winport {
namespace {

// Opens a menu with TrackPopupMenu while a chooser function plays the user, and records the
// commands its owner receives. An id found in the menu is returned and arrives as WM_COMMAND; 0 or
// an unknown id gives 0 and sends nothing.
TEST(PopupMenuTest, APickedItemReachesTheOwnerAsACommand) {
  testing::RecordingWindow owner;
  ASSERT_TRUE(owner.CreateTopLevel());
  std::vector<WPARAM> commands;
  owner.handler = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_COMMAND) commands.push_back(wParam);
    return std::nullopt;
  };
  const PopupMenu menu{"Popup", {{10, "First"}, {20, "Second"}}};
  struct Case {
    const char* name;
    UINT pick;
    UINT expected;
  } cases[] = {{"the second item", 20, 20}, {"nothing", 0, 0}, {"an id the menu lacks", 99, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PopupMenu* seen = nullptr;
    SetMenuChooser([&](HWND, const PopupMenu& shown) {
      seen = &shown;
      return c.pick;
    });
    EXPECT_EQ(TrackPopupMenu(menu, owner.hwnd()), c.expected);
    // The addresses are compared, so the chooser must be handed the caller's menu itself.
    EXPECT_EQ(seen, &menu);
  }
  PumpPending();
  // Three menus were shown, but only the pick of 20 makes a command.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0]), 20);
  // The last chooser refers to loop variables that no longer exist, so it must go before the next
  // menu.
  SetMenuChooser(nullptr);
  EXPECT_EQ(TrackPopupMenu(menu, owner.hwnd()), 0u) << "without a chooser the menu is dismissed";
}

}  // namespace
}  // namespace winport
