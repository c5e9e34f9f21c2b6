// The loop's side of key input (internal to winport).
#ifndef WINPORT_SRC_KEY_INPUT_H_
#define WINPORT_SRC_KEY_INPUT_H_

#include "winport/ui/message_loop.h"

namespace winport::internal {

// For a key message taken from the queue, turns the key state as the message
// says (keyboard.cpp).  True for a key message.
bool ApplyKeyMessage(const MSG& msg);

}  // namespace winport::internal

#endif  // WINPORT_SRC_KEY_INPUT_H_
