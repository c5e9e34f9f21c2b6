// The private window messages by which the network thread reaches the
// control window.  They are sent synchronously, so every change of the
// control's state happens on the control's thread.
#ifndef TALKWAVE_RADIO_MESSAGES_H_
#define TALKWAVE_RADIO_MESSAGES_H_

#include "winport/base/messages.h"

namespace talkwave {

// A voice block was queued; wParam: the silence time-out in ms.
inline constexpr winport::UINT UM_RADIO_VOICE = winport::WM_USER + 10;
// An error to show; nothing in the system sends it.
inline constexpr winport::UINT UM_RADIO_ERROR = winport::WM_USER + 11;
// The connection is lost (or carried a frame it should not).
inline constexpr winport::UINT UM_RADIO_LOST = winport::WM_USER + 12;
inline constexpr winport::UINT UM_RADIO_SHOW_BOARD = winport::WM_USER + 14;
inline constexpr winport::UINT UM_RADIO_HIDE_BOARD = winport::WM_USER + 15;
inline constexpr winport::UINT UM_RADIO_HEARTBEAT = winport::WM_USER + 20;
// wParam non-zero: sound on; zero: sound off.
inline constexpr winport::UINT UM_RADIO_SOUND = winport::WM_USER + 21;

// How long after a voice block the control waits before it calls the
// broadcast silent.
inline constexpr winport::WPARAM kSilenceTimeoutMs = 2000;

}  // namespace talkwave

#endif  // TALKWAVE_RADIO_MESSAGES_H_
