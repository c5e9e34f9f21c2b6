/*
 * Answers the messages a window's own procedure passes on: closing destroys the window, painting
 * takes the pending update area, icon messages read or replace a slot in the window's record, and
 * control-color messages prepare the device context and answer a matching brush. Other messages
 * get 0.
 */
#include "winport/ui/window.h"

#include "ui/window_table.h"
#include "winport/base/paint_messages.h"
#include "winport/gfx/device_context.h"
#include "winport/gfx/sysparams.h"
#include "winport/ui/input.h"

namespace winport {

using internal::WindowRecord;
using internal::WriteRecord;

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      BeginPaint(hwnd);
      return 0;
    case WM_SETICON:
    case WM_GETICON: {
      // wParam becomes an index into the two-element icon array below, so other values have to
      // stop here.
      if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
      LPARAM previous = 0;
      WriteRecord(hwnd, [&](WindowRecord& r) {
        previous = r.icons[wParam];
        if (message == WM_SETICON) r.icons[wParam] = lParam;
      });
      return previous;
    }
    case WM_SETCURSOR:
      // Outside the client area the cursor is left as it is, and 0 says so.
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) return 0;
      SetCursor(IDC_ARROW);
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      const int background = message == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW;
      if (wParam != 0) {
        auto* dc = reinterpret_cast<DeviceContext*>(wParam);
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc->SetBkColor(GetSysColor(background));
      }
      return BrushAnswer(GetSysColorBrush(background));
    }
    default:
      return 0;
  }
}

}  // namespace winport
