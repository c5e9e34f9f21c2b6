// The window messages the launcher exchanges with other programs, registered
// by name.  The names are the contract with those programs and are used
// exactly as they stand; the numbers come from RegisterWindowMessage, so every
// program that registers a name gets the same number.
//
// The set is registered once, on first use (the program does it before its
// application object starts), and is read-only afterwards: any thread may read
// it.
#ifndef BOOTLINE_APP_REGISTERED_MESSAGES_H_
#define BOOTLINE_APP_REGISTERED_MESSAGES_H_

#include "winport/base/types.h"

namespace bootline {

struct RegisteredMessages {
  winport::UINT handle_control;            // "HANDLE_CONTROL_MSG"
  winport::UINT commslog_closed_startmain; // "COMMSLOG_CLOSED_STARTMAIN"
  winport::UINT startmain_hwnd_commslog;   // "STARTMAIN_HWND_COMMSLOG"
  winport::UINT commslog_hwnd_startmain;   // "COMMSLOG_HWND_STARTMAIN"
  winport::UINT filedown_cancel;           // "COMMSMAIN_FILEDOWNCANCEL_BOOTLINE"
  winport::UINT filedown_success;          // "COMMSMAIN_FILEDOWNSUCESS_BOOTLINE"
  winport::UINT hwnd_commsfrm;             // "BOOTLINE_HWND_COMMSFRM"
  winport::UINT close_vqrunfrm;            // "BOOTLINE_CLOSE_VQRUNFRM"
  winport::UINT refresh_progress;          // "VQRefreshProgress"
};

// The nine numbers, registered on the first call.
const RegisteredMessages& Messages();

}  // namespace bootline

#endif  // BOOTLINE_APP_REGISTERED_MESSAGES_H_
