/*
 * Connects the launcher to two outside viewers by window messages. Link or OnHandleControl stores
 * the debug viewer's handle, and Log passes its text to SendData, which reads that handle on each
 * call. The log viewer has a handle of its own, set and cleared by its two messages and not used
 * for trace data.
 */
#include "app/comms_debug_link.h"

#include "app/registered_messages.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

using namespace winport;

void CommsDebugLink::Link(HWND login_window) {
  const HWND viewer = FindWindow("_CommsDbgClass", nullptr);
  if (viewer == 0) return;
  // The word 3 marks the message as a handle exchange, as OnHandleControl also expects, and the
  // high word 2 is this side's offer. An answer of 0 or 1 leaves the stored handle as it was.
  const LRESULT answer = SendMessage(viewer, Messages().handle_control, MAKELONG(3, 2),
                                     static_cast<LPARAM>(login_window));
  if (answer > 1) viewer_ = static_cast<HWND>(answer);
  Log(Format(u8"CommsDbg핸들 취득.....m_hCommsDbgWnd=[0x%08lX]",
             static_cast<unsigned long>(viewer_.load())));
}

LRESULT CommsDebugLink::OnHandleControl(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != 3) return 0;
  if (HIWORD(wParam) == 0) viewer_ = 0;
  if (HIWORD(wParam) == 1) viewer_ = static_cast<HWND>(lParam);
  return 0;
}

void CommsDebugLink::AnnounceToCommsLog(HWND login_window) const {
  if (const HWND log_viewer = FindWindow("CommsDbg", nullptr); log_viewer != 0) {
    PostMessage(log_viewer, Messages().startmain_hwnd_commslog, 0, static_cast<LPARAM>(login_window));
  }
}

LRESULT CommsDebugLink::OnCommsLogHwnd(HWND login_window, WPARAM wParam, LPARAM lParam) {
  comms_log_viewer_ = static_cast<HWND>(lParam);
  // Only wParam 0 is answered, and the answer carries 1, so the exchange ends instead of going
  // back and forth.
  if (wParam == 0) {
    PostMessage(static_cast<HWND>(lParam), Messages().startmain_hwnd_commslog, 1, static_cast<LPARAM>(login_window));
  }
  return 1;
}

LRESULT CommsDebugLink::OnCommsLogClosed() {
  comms_log_viewer_ = 0;
  return 0;
}

void CommsDebugLink::Log(std::string_view text) const {
  SendData(kDebugText, ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void CommsDebugLink::SendData(DWORD kind, ByteView bytes) const {
  // Loaded once, so the checks and the send use the same handle even if another thread unlinks
  // meanwhile. IsWindow skips a viewer that closed without saying so.
  const HWND viewer = viewer_.load();
  if (viewer == 0 || !IsWindow(viewer)) return;
  COPYDATASTRUCT block;
  block.dwData = kind & 0xFFFF;
  block.cbData = static_cast<DWORD>(bytes.size());
  block.lpData = bytes.data();
  // Must be sent, not posted: the block is on the stack and points at the caller's bytes, which
  // need to stay valid until the viewer has handled them.
  SendMessage(viewer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
}

}  // namespace bootline
