/*
 * Registers the launcher's message names with the platform and hands out the numbers it gets back.
 */
#include "app/registered_messages.h"

#include "winport/ui/window.h"

namespace bootline {

const RegisteredMessages& Messages() {
  using winport::RegisterWindowMessage;
  // The values fill the struct by position, so this order must match the field order of
  // RegisteredMessages. The language runs the initialiser once even when threads arrive together.
  static const RegisteredMessages messages{
      RegisterWindowMessage("HANDLE_CONTROL_MSG"),
      RegisterWindowMessage("COMMSLOG_CLOSED_STARTMAIN"),
      RegisterWindowMessage("STARTMAIN_HWND_COMMSLOG"),
      RegisterWindowMessage("COMMSLOG_HWND_STARTMAIN"),
      RegisterWindowMessage("COMMSMAIN_FILEDOWNCANCEL_BOOTLINE"),
      RegisterWindowMessage("COMMSMAIN_FILEDOWNSUCESS_BOOTLINE"),
      RegisterWindowMessage("BOOTLINE_HWND_COMMSFRM"),
      RegisterWindowMessage("BOOTLINE_CLOSE_VQRUNFRM"),
      RegisterWindowMessage("VQRefreshProgress"),
  };
  return messages;
}

}  // namespace bootline
