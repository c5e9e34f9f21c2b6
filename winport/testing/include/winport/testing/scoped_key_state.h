// Key state for as long as a test needs it: ScopedKeyState remembers every
// key's state when it is made and puts it back when it dies, so a Caps Lock
// a test turned on never reaches the next test.
#ifndef WINPORT_TESTING_SCOPED_KEY_STATE_H_
#define WINPORT_TESTING_SCOPED_KEY_STATE_H_

#include "winport/ui/keyboard.h"

namespace winport::testing {

class ScopedKeyState {
 public:
  ScopedKeyState() : saved_(GetKeyStates()) {}
  ~ScopedKeyState() { SetKeyStates(saved_); }
  ScopedKeyState(const ScopedKeyState&) = delete;
  ScopedKeyState& operator=(const ScopedKeyState&) = delete;

 private:
  KeyStates saved_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_SCOPED_KEY_STATE_H_
