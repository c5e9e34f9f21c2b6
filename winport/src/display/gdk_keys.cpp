/*
 * Turns GDK key events into the window layer's key events and GDK modifier states into its
 * modifier bits. KeyEventOf takes the virtual key from what the physical key gives without
 * modifiers, but the character from the key value GDK reported with them. Both go back to the same
 * event, so Shift+1 on a US layout has the virtual key of 1 and the character "!".
 */
#include "gdk_keys.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "winport/ui/key_codes.h"

namespace winport::display {
namespace {

// Keys whose virtual key is not their character's upper case.
constexpr std::pair<guint, int> kKeyTable[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Hangul, VK_HANGUL},
    {GDK_KEY_Hangul_Hanja, VK_HANJA},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Print, VK_SNAPSHOT},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_Super_L, VK_LWIN},
    {GDK_KEY_Super_R, VK_RWIN},
    {GDK_KEY_Menu, VK_APPS},
    {GDK_KEY_KP_0, VK_NUMPAD0},
    {GDK_KEY_KP_1, VK_NUMPAD0 + 1},
    {GDK_KEY_KP_2, VK_NUMPAD0 + 2},
    {GDK_KEY_KP_3, VK_NUMPAD0 + 3},
    {GDK_KEY_KP_4, VK_NUMPAD0 + 4},
    {GDK_KEY_KP_5, VK_NUMPAD0 + 5},
    {GDK_KEY_KP_6, VK_NUMPAD0 + 6},
    {GDK_KEY_KP_7, VK_NUMPAD0 + 7},
    {GDK_KEY_KP_8, VK_NUMPAD0 + 8},
    {GDK_KEY_KP_9, VK_NUMPAD0 + 9},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},
    {GDK_KEY_KP_Add, VK_ADD},
    {GDK_KEY_KP_Separator, VK_SEPARATOR},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},
    {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},
    {GDK_KEY_Scroll_Lock, VK_SCROLL},
    {GDK_KEY_semicolon, VK_OEM_1},
    {GDK_KEY_equal, VK_OEM_PLUS},
    {GDK_KEY_comma, VK_OEM_COMMA},
    {GDK_KEY_minus, VK_OEM_MINUS},
    {GDK_KEY_period, VK_OEM_PERIOD},
    {GDK_KEY_slash, VK_OEM_2},
    {GDK_KEY_grave, VK_OEM_3},
    {GDK_KEY_bracketleft, VK_OEM_4},
    {GDK_KEY_backslash, VK_OEM_5},
    {GDK_KEY_bracketright, VK_OEM_6},
    {GDK_KEY_apostrophe, VK_OEM_7},
    {GDK_KEY_F1, VK_F1},
    {GDK_KEY_F2, VK_F1 + 1},
    {GDK_KEY_F3, VK_F1 + 2},
    {GDK_KEY_F4, VK_F1 + 3},
    {GDK_KEY_F5, VK_F1 + 4},
    {GDK_KEY_F6, VK_F1 + 5},
    {GDK_KEY_F7, VK_F1 + 6},
    {GDK_KEY_F8, VK_F1 + 7},
    {GDK_KEY_F9, VK_F1 + 8},
    {GDK_KEY_F10, VK_F1 + 9},
    {GDK_KEY_F11, VK_F1 + 10},
    {GDK_KEY_F12, VK_F1 + 11},
};

// Letters, digits and F13 to F24 are computed from their ranges; other keys are searched in the
// table. Returns 0 for a key value that neither covers, which KeyEventOf uses as its sign to try
// again.
int VirtualKeyOf(guint keyval) {
  // Virtual keys of letters are the upper-case character codes, so b and B both give 'B'.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>(keyval - GDK_KEY_a + 'A');
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>(keyval);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>(keyval);
  // Continues where the table's F12 ends at VK_F1 + 11: F13 gives VK_F1 + 12 and F24 gives VK_F1 +
  // 23.
  if (keyval >= GDK_KEY_F13 && keyval <= GDK_KEY_F24) return VK_F1 + 12 + static_cast<int>(keyval - GDK_KEY_F13);
  const auto* found = std::find_if(std::begin(kKeyTable), std::end(kKeyTable), [&](const auto& row) { return row.first == keyval; });
  return found != std::end(kKeyTable) ? found->second : 0;
}

// The range covers the pad's movement keys, operators and Enter as well as its digits.
bool OnKeypad(guint keyval) { return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9; }

}  // namespace

// Relies on the usual X11 assignment, where Mod1 is Alt and Mod2 is Num Lock. State bits without a
// counterpart here are dropped.
unsigned ModifiersOf(guint state) {
  unsigned bits = 0;
  if (state & GDK_SHIFT_MASK) bits |= kDisplayShift;
  if (state & GDK_CONTROL_MASK) bits |= kDisplayControl;
  if (state & GDK_MOD1_MASK) bits |= kDisplayAlt;
  if (state & GDK_LOCK_MASK) bits |= kDisplayCapsLock;
  if (state & GDK_MOD2_MASK) bits |= kDisplayNumLock;
  if (state & GDK_BUTTON1_MASK) bits |= kDisplayLeftButton;
  if (state & GDK_BUTTON2_MASK) bits |= kDisplayMiddleButton;
  if (state & GDK_BUTTON3_MASK) bits |= kDisplayRightButton;
  return bits;
}

KeyEvent KeyEventOf(GdkKeymap* keymap, const GdkEventKey& event) {
  KeyEvent key;
  key.down = event.type == GDK_KEY_PRESS;
  key.modifiers = ModifiersOf(event.state);
  key.time = event.time;
  // X11 key codes are the evdev codes plus 8: the A key arrives as 38 and becomes scan code 30.
  // The lower bound keeps codes under 8 from turning negative.
  key.scan_code = std::max(0, static_cast<int>(event.hardware_keycode) - 8);  // evdev codes are the PC's scan codes
  // The physical key: what it gives without shift, except on the numeric
  // pad, where Num Lock decides between digits and movement.
  guint plain = event.keyval;
  // The pad's 7 key arrives as KP_7 with Num Lock on and as KP_Home with it off, giving VK_NUMPAD0
  // + 7 or VK_HOME. Translating it with an empty state would lose that difference.
  if (!OnKeypad(event.keyval)) {
    // The state is empty but the event's group is kept, so the key is read in the keyboard layout
    // that was active.
    gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, static_cast<GdkModifierType>(0), event.group,
                                        &plain, nullptr, nullptr, nullptr);
  }
  key.vk = VirtualKeyOf(plain);
  // A layout may put a character on the plain key that has no virtual key here, such as an
  // ampersand, and a digit on the shifted one. The typed key value then decides; vk stays 0 if
  // that fails as well.
  if (key.vk == 0) key.vk = VirtualKeyOf(event.keyval);
  // Gives 0 for keys that type no character, such as the arrows.
  key.character = gdk_keyval_to_unicode(event.keyval);
  // Control with a letter types the control character, as the platform's keyboard does.
  const char32_t lower = key.character | 0x20;
  // Setting bit 0x20 folds upper case into lower, so one range test serves both. The mask then
  // maps c (0x63) and C (0x43) alike to 3.
  if ((key.modifiers & kDisplayControl) && lower >= 'a' && lower <= 'z') {
    key.character &= 0x1F;
  }
  return key;
}

}  // namespace winport::display
