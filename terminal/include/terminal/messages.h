// Window messages between the terminal's libraries, its main program and the
// screens it hosts, with the numbers the screens compare against.
//
// Records that travel with these messages are valid only while the receiving
// window procedure runs; a receiver that needs a value later copies it.
#ifndef TERMINAL_MESSAGES_H_
#define TERMINAL_MESSAGES_H_

#include "winport/base/messages.h"

namespace terminal {

using winport::UINT;

// Commands between a screen's windows and the ready-order queue (WM_USER + 100).
constexpr UINT UM_PAGE_COMMAND = 0x464;
// wParam of UM_PAGE_COMMAND with which the ready-order queue asks a window to send.
constexpr winport::WPARAM kPageCommandSendReadyOrders = 7;
// A screen asks the main program to open another screen (lParam: screen number text).
constexpr UINT UM_OPEN_SCREEN = 0x496;
// A quick-order dialog reports its order (lParam: the 176-byte result record).
constexpr UINT UM_QUICKORDER_RESULT = 0x4D3;
// TR reply (lParam: TR_REPLY_INFO; wParam 1 for the order TR "pibofwng").
constexpr UINT UM_TRDATA = 0x658;
// TR message text (lParam: TR_MSG_INFO).
constexpr UINT UM_TRMSG = 0x664;
// Real-time quote (wParam: the zero-terminated real-time key).
constexpr UINT UM_REALDATA = 0x665;
// Real-time order notice (wParam: notice kind character; lParam: RealDataRecord).
constexpr UINT UM_REALORDER = 0x668;

}  // namespace terminal

#endif  // TERMINAL_MESSAGES_H_
