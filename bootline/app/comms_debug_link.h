// The links to the outside comms debug viewer, which shows the launcher's
// communication trace, and to the comms log viewer, which only learns the
// login window's handle.
//
// The viewer is another program, found by its window class "_CommsDbgClass"
// and greeted with the registered message "HANDLE_CONTROL_MSG"; from then on
// every log line and packet goes to it as WM_COPYDATA (dwData = the kind: 1
// text, 3 outgoing packet, 4 and 7 incoming TR packets).  While no viewer is
// linked every log call does nothing.
//
// The viewer is reached through the sandbox's shared windows (the launcher
// shares them at start).  The linked handle is atomic: the user interface
// thread links and unlinks, the socket worker logs.
#ifndef BOOTLINE_APP_COMMS_DEBUG_LINK_H_
#define BOOTLINE_APP_COMMS_DEBUG_LINK_H_

#include <atomic>
#include <string_view>

#include "gateway/gateway_packet.h"
#include "winport/base/types.h"

namespace bootline {

// Kinds of the viewer's WM_COPYDATA.
inline constexpr winport::DWORD kDebugText = 1;
inline constexpr winport::DWORD kDebugOutgoingPacket = 3;
inline constexpr winport::DWORD kDebugIncomingTr = 4;
inline constexpr winport::DWORD kDebugIncomingLogged = 7;

class CommsDebugLink {
 public:
  // LinkCommsDbg: finds the viewer and offers it `login_window`; a result
  // above 1 is the viewer's handle.  Then logs the handle.
  void Link(winport::HWND login_window);
  // OnHandleControl, the viewer's own word: wParam low word 3; high word 0
  // forgets the viewer, 1 takes lParam as its handle.
  winport::LRESULT OnHandleControl(winport::WPARAM wParam, winport::LPARAM lParam);

  // AnnounceToCommsLog: at start-up, posts "STARTMAIN_HWND_COMMSLOG"
  // (wParam 0, lParam the login window) to a window of class "CommsDbg".
  void AnnounceToCommsLog(winport::HWND login_window) const;
  // OnCommsLogHwnd ("COMMSLOG_HWND_STARTMAIN"): keeps lParam as the log
  // viewer and, when wParam is 0, answers with "STARTMAIN_HWND_COMMSLOG"
  // (wParam 1).  Result 1.
  winport::LRESULT OnCommsLogHwnd(winport::HWND login_window, winport::WPARAM wParam, winport::LPARAM lParam);
  // OnCommsLogClosed ("COMMSLOG_CLOSED_STARTMAIN"): forgets the log viewer.
  winport::LRESULT OnCommsLogClosed();
  winport::HWND comms_log_viewer() const { return comms_log_viewer_.load(); }

  bool linked() const { return viewer_.load() != 0; }
  winport::HWND viewer() const { return viewer_.load(); }

  // CommsDbgLog: a text line (without terminator), when linked.
  void Log(std::string_view text) const;
  // SendDebugData: bytes of the given kind, when linked.
  void SendData(winport::DWORD kind, ByteView bytes) const;

 private:
  std::atomic<winport::HWND> viewer_{0};
  std::atomic<winport::HWND> comms_log_viewer_{0};
};

}  // namespace bootline

#endif  // BOOTLINE_APP_COMMS_DEBUG_LINK_H_
