// Thread hooks, the capture, the display model and the stock icons.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "winport/gfx/sysparams.h"
#include "winport/gfx/icon.h"
#include "winport/ui/input.h"

namespace winport {
namespace {

// Tests hook chains, mouse capture, the monitor list and stock icons without a window. RunHooks
// calls the newest hook of a kind, and an older one runs only if the newer passes the call on with
// CallNextHookEx. Hooks and capture belong to a thread, so tests release them before they end.
TEST(InputHookTest, NewestHookRunsFirstAndPassesAlongTheChain) {
  std::vector<std::string> calls;
  // Each hook captures its own handle by reference, because the handle is assigned only after
  // SetWindowsHookEx has taken the function.
  HHOOK older = 0, newer = 0;
  older = SetWindowsHookEx(WH_KEYBOARD, [&](int code, WPARAM w, LPARAM l) {
    calls.push_back("older");
    return CallNextHookEx(older, code, w, l) + 1;
  });
  newer = SetWindowsHookEx(WH_KEYBOARD, [&](int code, WPARAM w, LPARAM l) {
    calls.push_back("newer");
    return CallNextHookEx(newer, code, w, l) + 10;
  });
  const HHOOK mouse = SetWindowsHookEx(WH_MOUSE, [&](int, WPARAM, LPARAM) {
    calls.push_back("mouse");
    return LRESULT{0};
  });
  // The chain ends with 0 after the older hook, so the result is 0 + 1 + 10 = 11. The mouse hook
  // is of another kind and stays out.
  EXPECT_EQ(RunHooks(WH_KEYBOARD, HC_ACTION, 'A', 0), 11);
  EXPECT_EQ(calls, (std::vector<std::string>{"newer", "older"}));
  EXPECT_EQ(HookCount(WH_KEYBOARD), 2u);
  EXPECT_TRUE(UnhookWindowsHookEx(newer));
  EXPECT_FALSE(UnhookWindowsHookEx(newer));
  EXPECT_TRUE(UnhookWindowsHookEx(older));
  EXPECT_TRUE(UnhookWindowsHookEx(mouse));
  EXPECT_EQ(RunHooks(WH_KEYBOARD, HC_ACTION, 'A', 0), 0);
  EXPECT_EQ(SetWindowsHookEx(99, [](int, WPARAM, LPARAM) { return LRESULT{0}; }), 0u);
}

TEST(InputHookTest, HookMayRemoveItselfDuringItsCall) {
  HHOOK self = 0;
  int calls = 0;
  self = SetWindowsHookEx(WH_MOUSE, [&](int, WPARAM, LPARAM) {
    ++calls;
    // Removal takes effect for the next run, which returns 0, while the call under way still
    // delivers its 5.
    UnhookWindowsHookEx(self);
    return LRESULT{5};
  });
  EXPECT_EQ(RunHooks(WH_MOUSE, HC_ACTION, 0, 0), 5);
  EXPECT_EQ(RunHooks(WH_MOUSE, HC_ACTION, 0, 0), 0);
  EXPECT_EQ(calls, 1);
}

TEST(InputHookTest, HooksAndCaptureBelongToTheirThread) {
  const HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [](int, WPARAM, LPARAM) { return LRESULT{1}; });
  SetCapture(42);
  // Both values start at 1, so the zeros checked below must have been written by the thread.
  std::size_t other_hooks = 1;
  HWND other_capture = 1;
  std::thread([&] {
    other_hooks = HookCount(WH_KEYBOARD);
    other_capture = GetCapture();
  }).join();
  EXPECT_EQ(other_hooks, 0u);
  EXPECT_EQ(other_capture, 0u);
  EXPECT_EQ(GetCapture(), 42u);
  ReleaseCapture();
  UnhookWindowsHookEx(hook);
}

TEST(DisplayTest, WorkAreaOfTheNearestMonitor) {
  // Two monitors side by side: the first keeps 40 pixels free at the bottom, the second 30 at the
  // top. The previous list is returned and set again at the end.
  const auto saved = SetMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2560, 1024}, {1280, 30, 2560, 1024}}});
  EXPECT_EQ(WorkAreaNearest({10, 10}), (RECT{0, 0, 1280, 984}));
  EXPECT_EQ(WorkAreaNearest({1300, 10}), (RECT{1280, 30, 2560, 1024}));
  // This point lies 440 pixels to the right of the second monitor and on neither, so the nearer
  // one is taken.
  EXPECT_EQ(WorkAreaNearest({3000, 500}), (RECT{1280, 30, 2560, 1024}));
  EXPECT_EQ(WorkAreaNearest({-50, 500}), (RECT{0, 0, 1280, 984}));
  // The width is that of the first monitor, not the 2560 of both.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  SetMonitors(saved);
}

TEST(IconTest, ExclamationIconIsAYellowTriangleWithATransparentCorner) {
  const Icon icon = LoadSystemIcon(IDI_EXCLAMATION, 18, 18);
  ASSERT_FALSE(icon.empty());
  // White in the mask leaves the target untouched, which is why its corner keeps its own colour
  // after drawing.
  EXPECT_EQ(icon.mask.GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(icon.colour.GetPixel(9, 15), RGB(0, 0, 0));  // the dot
  EXPECT_EQ(icon.colour.GetPixel(5, 15), RGB(255, 204, 0));
  Bitmap target(20, 20, RGB(1, 2, 3));
  DeviceContext dc(target);
  DrawIcon(dc, 1, 1, icon);
  EXPECT_EQ(target.GetPixel(1, 1), RGB(1, 2, 3));
  // The icon is drawn at (1, 1), so this is icon pixel (5, 15).
  EXPECT_EQ(target.GetPixel(6, 16), RGB(255, 204, 0));
  EXPECT_TRUE(LoadSystemIcon(1, 18, 18).empty());
  EXPECT_TRUE(LoadSystemIcon(IDI_EXCLAMATION, 0, 18).empty());
}

}  // namespace
}  // namespace winport
