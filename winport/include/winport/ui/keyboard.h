// The keyboard: key state and key input.
//
// Key state is one for the process, as the toggle of Caps Lock is one for
// the machine.  It changes as the loop takes each key message (message_loop.h),
// so a window handling WM_KEYDOWN reads the state that message made: the key
// down and, for a toggle key (Caps Lock), the toggle turned.  Tests may set
// it directly (SetKeyState) and must put back what they changed
// (testing/scoped_key_state.h).
//
// Key input goes to the calling thread's focus window (window.h): PressKey
// posts a key-down and a key-up there, as the user's press of a key does;
// the loop runs the thread's keyboard hooks (input_hook.h) on each, offers
// it to the windows' PreTranslateMessage, then translates a key-down into
// WM_CHAR and dispatches it.
#ifndef WINPORT_KEYBOARD_H_
#define WINPORT_KEYBOARD_H_

#include <array>
#include <cstdint>

#include "winport/base/types.h"

namespace winport {

// Virtual-key codes, with the platform's values.  Letters and digits are
// their upper-case ASCII codes ('A', '0').
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;

// The key's state: the top bit (a negative value) while it is down, the
// lowest bit while a toggle key is on.  0 for a code outside 0-255.
std::int16_t GetKeyState(int vk);
// Sets a key's state; codes outside 0-255 are ignored.
void SetKeyState(int vk, bool down, bool toggled);

// Every key's state (bit 0x80 down, 0x01 toggled), to save and restore.
using KeyStates = std::array<std::uint8_t, 256>;
KeyStates GetKeyStates();
void SetKeyStates(const KeyStates& states);

// The user presses and releases `vk`: WM_KEYDOWN then WM_KEYUP posted to the
// calling thread's focus window.  False when the thread has no focus window.
bool PressKey(int vk);

}  // namespace winport

#endif  // WINPORT_KEYBOARD_H_
