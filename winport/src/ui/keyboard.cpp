/*
 * Holds one table of key states for the process, a byte per virtual key with a down bit and a
 * toggle bit. PressKey only posts messages to the focused window; the table follows when the loop
 * takes them from the queue and calls ApplyKeyMessage, so a handler reads the state as of its
 * message.
 */
#include "winport/ui/keyboard.h"

#include <atomic>

#include "ui/key_input.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace winport {

namespace {

constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;
// lParam of key messages: a repeat count of 1; a key-up also has the
// previous-state (30) and transition (31) bits.
constexpr LPARAM kKeyDownParam = 1;
constexpr LPARAM kKeyUpParam = static_cast<LPARAM>(0xC0000001u);

// Allocated once and not freed, so code that runs during process exit can still read it.
std::array<std::atomic<std::uint8_t>, 256>& States() {
  static auto* states = new std::array<std::atomic<std::uint8_t>, 256>{};
  return *states;
}

bool KnownKey(int vk) { return vk >= 0 && vk < 256; }

}  // namespace

std::int16_t GetKeyState(int vk) {
  if (!KnownKey(vk)) return 0;
  const std::uint8_t state = States()[static_cast<std::size_t>(vk)].load();
  // 0x8000 is the sign bit of the 16-bit result: a held key reads as negative, and the lowest bit
  // is the toggle.
  return static_cast<std::int16_t>(((state & kDown) ? 0x8000 : 0) | (state & kToggled));
}

void SetKeyState(int vk, bool down, bool toggled) {
  if (!KnownKey(vk)) return;
  States()[static_cast<std::size_t>(vk)] = static_cast<std::uint8_t>((down ? kDown : 0) | (toggled ? kToggled : 0));
}

KeyStates GetKeyStates() {
  KeyStates states{};
  for (std::size_t i = 0; i < states.size(); ++i) states[i] = States()[i].load();
  return states;
}

void SetKeyStates(const KeyStates& states) {
  for (std::size_t i = 0; i < states.size(); ++i) States()[i] = states[i];
}

bool PressKey(int vk) {
  const HWND focus = GetFocus();
  if (focus == 0 || !KnownKey(vk)) return false;
  PostMessage(focus, WM_KEYDOWN, static_cast<WPARAM>(vk), kKeyDownParam);
  PostMessage(focus, WM_KEYUP, static_cast<WPARAM>(vk), kKeyUpParam);
  return true;
}

namespace internal {

bool ApplyKeyMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return false;
  const int vk = static_cast<int>(msg.wParam);
  // A key outside the table changes no state but still counts as a key message, so the caller runs
  // the keyboard hooks.
  if (!KnownKey(vk)) return true;
  std::atomic<std::uint8_t>& state = States()[static_cast<std::size_t>(vk)];
  if (msg.message == WM_KEYUP) {
    state &= static_cast<std::uint8_t>(~kDown);
    return true;
  }
  // A key held down repeats its key-down; only the first turns a toggle.
  const bool repeat = (state.load() & kDown) != 0;
  std::uint8_t next = state.load() | kDown;
  // From 0x00 the first key-down gives 0x81, a repeat keeps 0x81, the key-up leaves 0x01, and the
  // next press gives 0x80.
  if (!repeat) next ^= kToggled;
  state = next;
  return true;
}

}  // namespace internal

}  // namespace winport
