// Keyboard focus, key state, key input through the loop, the dialog keys and
// the open-file dialog.
#include <gtest/gtest.h>

#include <thread>

#include "winport/shell/dialog.h"
#include "winport/shell/file_dialog.h"
#include "winport/ui/input.h"
#include "winport/ui/keyboard.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_key_state.h"
#include "winport/testing/scoped_responder.h"

namespace winport {
namespace {

using testing::RecordingWindow;

// Tests keyboard focus, key state and the way of a key to its window. PressKey queues a key-down
// and a key-up for the focus window, so a test sets the focus first. Pumping the loop then updates
// the key state, lets hooks and parent windows take the key, and delivers what is left along with
// the character it makes. The last tests apply this to a modal dialog and check the open-file
// dialog.
struct Seen {
  UINT message;
  WPARAM wParam;
};

// Focus belongs to the thread and would outlast a test, so it is dropped after each one; the
// member does the same for key state through its lifetime.
class KeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFocus(0); }

  testing::ScopedKeyState keys_;
};

TEST_F(KeyboardTest, SetFocusTellsBothWindowsWhoTookOrGaveTheFocus) {
  RecordingWindow first("TestWnd");
  RecordingWindow second("TestWnd");
  std::vector<std::pair<HWND, Seen>> seen;
  for (RecordingWindow* w : {&first, &second}) {
    // The window pointer is captured by value because it changes with each turn of the loop. Both
    // handlers write to one list, which shows the order across the two windows.
    w->handler = [&seen, w](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_SETFOCUS || message == WM_KILLFOCUS) seen.push_back({w->hwnd(), {message, wParam}});
      return std::nullopt;
    };
  }
  // SetFocus returns the window that had the focus before, or 0 if there was none.
  EXPECT_EQ(SetFocus(first.hwnd()), 0u);
  EXPECT_EQ(SetFocus(second.hwnd()), first.hwnd());
  EXPECT_EQ(GetFocus(), second.hwnd());
  // The focus window again: nothing is sent.
  EXPECT_EQ(SetFocus(second.hwnd()), second.hwnd());
  EXPECT_EQ(SetFocus(0), second.hwnd());
  EXPECT_EQ(GetFocus(), 0u);

  // In wParam each message names the other window involved, or 0 for none, and the loser is told
  // before the winner. Four SetFocus calls make these four entries: the change from first to
  // second makes two, the repeated call none.
  const std::vector<std::tuple<HWND, UINT, WPARAM>> expected = {
      {first.hwnd(), WM_SETFOCUS, 0},
      {first.hwnd(), WM_KILLFOCUS, second.hwnd()},
      {second.hwnd(), WM_SETFOCUS, first.hwnd()},
      {second.hwnd(), WM_KILLFOCUS, 0},
  };
  // Stops the test on a mismatch, since the loop indexes both lists by the expected size.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].first, std::get<0>(expected[i]));
    EXPECT_EQ(seen[i].second.message, std::get<1>(expected[i]));
    EXPECT_EQ(seen[i].second.wParam, std::get<2>(expected[i]));
  }
}

TEST_F(KeyboardTest, FocusStaysWithTheThreadAndEndsWithItsWindow) {
  auto window = std::make_unique<RecordingWindow>("TestWnd");
  ASSERT_EQ(SetFocus(window->hwnd()), 0u);

  // Another thread has its own focus and cannot take this thread's windows.
  HWND other_focus = 1;
  // Starts at 1 so that a 0 afterwards proves the refusal was returned.
  HWND refused = 1;
  std::thread([&] {
    other_focus = GetFocus();
    refused = SetFocus(window->hwnd());
  }).join();
  EXPECT_EQ(other_focus, 0u);
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(GetFocus(), window->hwnd());

  // Destroying the focus window clears the focus, so no handle of a dead window is left behind.
  window.reset();
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_EQ(SetFocus(12345), 0u) << "not a window";
  EXPECT_FALSE(PressKey(VK_RETURN)) << "no focus window takes the key";
}

TEST_F(KeyboardTest, KeyStateIsSetAndTurnedByTheKeyMessagesTaken) {
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  // The second argument holds the key down and the third sets its toggle. Down is the top bit of
  // the 16-bit state, which makes it negative; the toggle is the lowest bit, which makes it 1.
  SetKeyState(VK_SHIFT, true, false);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  SetKeyState(VK_CONTROL, false, true);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 1);
  // Key codes run from 0 to 255; the values just outside read as 0.
  EXPECT_EQ(GetKeyState(-1), 0);
  EXPECT_EQ(GetKeyState(256), 0);

  RecordingWindow window("TestWnd");
  SetFocus(window.hwnd());
  std::vector<std::int16_t> caps_seen;
  window.handler = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // The state is sampled inside the handler because the key-up has also been taken by the time
    // PumpPending returns, and the down bit is gone.
    if (message == WM_KEYDOWN && wParam == VK_CAPITAL) caps_seen.push_back(GetKeyState(VK_CAPITAL));
    return std::nullopt;
  };
  ASSERT_TRUE(PressKey(VK_CAPITAL));
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0) << "the state turns when the loop takes the key";
  PumpPending();
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1) << "on, and up again";
  ASSERT_TRUE(PressKey(VK_CAPITAL));
  PumpPending();
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
  ASSERT_EQ(caps_seen.size(), 2u);
  // The cast keeps the negative 16-bit state from being widened with its sign before the
  // comparison.
  EXPECT_EQ(static_cast<std::uint16_t>(caps_seen[0]), 0x8001u) << "down and on while its key-down is handled";
  EXPECT_EQ(static_cast<std::uint16_t>(caps_seen[1]), 0x8000u) << "down and off";

  // A key held down repeats its key-down without turning the toggle again.
  PostMessage(window.hwnd(), WM_KEYDOWN, VK_CAPITAL, 1);
  // Bit 30 marks a key that was already down, so this is a repeat. The toggle goes from 0 to 1
  // with the first key-down; a second turn would bring it back to 0 and fail the check below.
  PostMessage(window.hwnd(), WM_KEYDOWN, VK_CAPITAL, 0x40000001);
  // Bits 30 and 31 are both set, as in a real key-up: the key was down and is now released.
  PostMessage(window.hwnd(), WM_KEYUP, VK_CAPITAL, static_cast<LPARAM>(0xC0000001u));
  PumpPending();
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
}

// A letter is a capital when exactly one of Shift and Caps Lock is on, so Q with both gives 'q'.
// Digits ignore Shift: '7' stays '7' and no symbol is made.
TEST_F(KeyboardTest, KeyDownIsTranslatedIntoTheCharacterItMakes) {
  struct Case {
    const char* name;
    int vk;
    bool shift;
    bool caps;
    WPARAM expected;  // 0: no WM_CHAR
  } cases[] = {
      {"small letter", 'A', false, false, 'a'},
      {"shift", 'A', true, false, 'A'},
      {"caps lock", 'Q', false, true, 'Q'},
      {"shift with caps lock", 'Q', true, true, 'q'},
      {"digit", '7', true, false, '7'},
      {"enter", VK_RETURN, false, false, '\r'},
      {"escape", VK_ESCAPE, false, false, 0x1B},
      {"backspace", VK_BACK, false, false, 0x08},
      {"caps lock key", VK_CAPITAL, false, false, 0},
      {"shift key", VK_SHIFT, false, false, 0},
  };
  RecordingWindow window("TestWnd");
  SetFocus(window.hwnd());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pressed key's own turn of Caps Lock is taken into account: set the
    // state the character is made under after the key-down was taken.
    SetKeyState(VK_SHIFT, c.shift, false);
    // Both keys are set afresh in every case, because the row that presses Caps Lock leaves its
    // toggle on.
    SetKeyState(VK_CAPITAL, false, c.caps);
    std::vector<Seen> order;
    window.handler = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP) order.push_back({message, wParam});
      return std::nullopt;
    };
    ASSERT_TRUE(PressKey(c.vk));
    PumpPending();
    std::vector<UINT> messages;
    for (const Seen& r : order) messages.push_back(r.message);
    if (c.expected == 0) {
      EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
      continue;
    }
    // The key-up is already queued when the key-down makes its character, yet WM_CHAR must be
    // delivered ahead of it.
    ASSERT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(order[0].wParam, static_cast<WPARAM>(c.vk));
    EXPECT_EQ(order[1].wParam, c.expected);
  }
}

// A child whose parent takes Enter before dispatch, as a dialog does.
class TakingParent : public RecordingWindow {
 public:
  // Returning true ends the message here, so the child never sees Enter go down. The noted handle
  // shows whom the message was meant for.
  bool PreTranslateMessage(MSG& msg) override {
    seen_hwnd = msg.hwnd;
    return msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN;
  }
  HWND seen_hwnd = 0;
};

TEST_F(KeyboardTest, AParentTakesAKeyBeforeItsChildSeesIt) {
  TakingParent parent;
  ASSERT_TRUE(parent.CreateTopLevel());
  RecordingWindow child;
  ASSERT_TRUE(child.Create("Edit", "", WS_CHILD, RECT{0, 0, 10, 10}, parent.hwnd(), 7));
  SetFocus(child.hwnd());
  PressKey(VK_RETURN);
  PressKey('B');
  PumpPending();
  EXPECT_EQ(parent.seen_hwnd, child.hwnd());
  EXPECT_EQ(child.Count(WM_KEYDOWN), 1u) << "only B";
  EXPECT_EQ(child.Count(WM_CHAR), 1u) << "a taken key-down makes no character";
  // Only the key-down of Enter is taken, so its key-up still arrives, followed by the one of B.
  EXPECT_EQ(child.Count(WM_KEYUP), 2u);
  // The parent is offered the message before dispatch, but its own window procedure does not
  // receive the child's keys.
  EXPECT_EQ(parent.Count(WM_KEYDOWN), 0u);
}

TEST_F(KeyboardTest, AKeyboardHookSeesEveryKeyAndMayDropIt) {
  RecordingWindow window("TestWnd");
  SetFocus(window.hwnd());
  std::vector<std::pair<WPARAM, bool>> hooked;  // key, going down
  const HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [&](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // Bit 31 is clear while a key goes down. The cast to 32 bits keeps the test to the low half if
    // LPARAM is wider.
    hooked.push_back({wParam, (static_cast<std::uint32_t>(lParam) & 0x80000000u) == 0});
    // A nonzero result drops the message. It is returned for Escape in both directions, so neither
    // its key-down nor its key-up is delivered.
    return code == HC_ACTION && wParam == VK_ESCAPE ? 1 : 0;
  });
  PressKey(VK_ESCAPE);
  PressKey('1');
  PumpPending();
  // The hook refers to a local list, so it must be removed before the test ends.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(hooked, (std::vector<std::pair<WPARAM, bool>>{
                        {VK_ESCAPE, true}, {VK_ESCAPE, false}, {'1', true}, {'1', false}}));
  EXPECT_EQ(window.Count(WM_KEYDOWN), 1u) << "escape dropped";
  EXPECT_GE(GetKeyState(VK_ESCAPE), 0) << "a dropped key-up still lets go of the key";
}

// A dialog with an edit and two buttons, run modally; the script presses keys.
class KeyDialog : public Dialog {
 public:
  KeyDialog() : Dialog(900) {}
  bool OnInitDialog() override {
    edit.Create("Edit", "", WS_CHILD | WS_VISIBLE, RECT{}, hwnd(), 10);
    ok.Create("Button", "OK", WS_CHILD | WS_VISIBLE, RECT{}, hwnd(), IDOK);
    other.Create("Button", "Other", WS_CHILD | WS_VISIBLE, RECT{}, hwnd(), 20);
    return true;
  }
  // Handles only the button with id 20; returning false leaves OK and Cancel to the base class.
  bool OnCommand(WORD id, WORD, HWND) override {
    if (id != 20) return false;
    EndDialog(20);
    return true;
  }
  RecordingWindow edit;
  RecordingWindow ok;
  RecordingWindow other;
};

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  testing::ScopedResponder responder;
  RecordingWindow owner("TestWnd");
  // Gives the focus to the owner first, so there is a window for it to return to after DoModal.
  SetFocus(owner.hwnd());
  struct Case {
    const char* name;
    int key;
    int default_id;
    bool disable_default;
    std::intptr_t expected;
  } cases[] = {
      {"enter: OK", VK_RETURN, IDOK, false, IDOK},
      {"enter: the default button set", VK_RETURN, 20, false, 20},
      {"escape: cancel", VK_ESCAPE, IDOK, false, IDCANCEL},
      // Nothing pressed: the script's End after the keys decides.
      {"enter with the default button disabled", VK_RETURN, IDOK, true, 99},
      {"another key", 'X', IDOK, false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDialog dialog;
    // Set before DoModal creates the window, so the choice has to last until the dialog runs.
    dialog.SetDefID(c.default_id);
    HWND focus_in_dialog = 0;
    // Noted inside the script, because the dialog has no window any more once DoModal has
    // returned.
    HWND dialog_hwnd = 0;
    responder->ScriptDialog(900, [&](Dialog&) {
      focus_in_dialog = GetFocus();
      dialog_hwnd = dialog.hwnd();
      if (c.disable_default) EnableWindow(dialog.ok.hwnd(), FALSE);
      // The keys go to the edit, so Enter and Escape work only if the dialog takes them before its
      // child does.
      SetFocus(dialog.edit.hwnd());
      PressKey(c.key);
      // Pumping here lets the key take effect before the script looks at the dialog.
      PumpPending();
      // A dialog that the key has ended is no longer visible and keeps its result. Otherwise 99
      // ends it, as DoModal would go on pumping.
      if (IsWindowVisible(dialog.hwnd())) dialog.EndDialog(99);
    });
    EXPECT_EQ(dialog.DoModal(), c.expected);
    EXPECT_EQ(focus_in_dialog, dialog_hwnd) << "a modal dialog takes the focus";
    EXPECT_EQ(GetFocus(), owner.hwnd()) << "and gives it back";
  }
}

TEST_F(KeyboardTest, OpenFileDialogIsAnsweredByTheResponder) {
  testing::ScopedResponder responder;
  responder->QueueFile("C:\\sounds\\ding.wav");
  OPENFILENAME request;
  request.hwndOwner = 42;
  request.filter = "Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||";
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  ASSERT_TRUE(GetOpenFileName(&request));
  EXPECT_EQ(request.file, "C:\\sounds\\ding.wav");

  // A marker value, to show that a cancelled dialog leaves the caller's file name alone.
  request.file = "kept";
  EXPECT_FALSE(GetOpenFileName(&request)) << "nothing queued: cancelled";
  EXPECT_EQ(request.file, "kept");
  EXPECT_FALSE(GetOpenFileName(nullptr));

  const std::vector<OPENFILENAME> shown = responder->file_dialogs();
  // The answered and the cancelled dialog are both recorded; the call with a null request is not.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].hwndOwner, 42u);
  EXPECT_EQ(shown[0].filter, "Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||");
  EXPECT_EQ(shown[0].flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  // The record shows the request as it was made, before the answer filled in the file name.
  EXPECT_EQ(shown[0].file, "");
}

}  // namespace
}  // namespace winport
