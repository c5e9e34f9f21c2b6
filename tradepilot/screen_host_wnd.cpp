/*
 * Keeps one TradepilotView alive inside a child window. WM_CREATE builds the view through
 * StartView, WM_SIZE stretches it over the new client area, and WM_NCDESTROY forgets it, so view_
 * is set only between a successful creation and the end of the window.
 */
#include "screen_host_wnd.h"

namespace tradepilot {

using winport::LPARAM;
using winport::LRESULT;
using winport::UINT;
using winport::WPARAM;

bool StartView(TradepilotView& view, winport::HWND host) {
  // Created without WS_VISIBLE, so the view is sized and has had its initial update before the
  // user first sees it.
  if (!view.Create("TradepilotView", "", winport::WS_CHILD, winport::RECT{}, host, kScreenControlId)) return false;
  const winport::RECT area = winport::GetClientRect(host);
  winport::MoveWindow(view.hwnd(), area.left, area.top, area.Width(), area.Height());
  winport::SendMessage(view.hwnd(), WM_INITIALUPDATE);
  winport::ShowWindow(view.hwnd(), winport::SW_SHOW);
  return true;
}

ScreenHostWnd::~ScreenHostWnd() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

LRESULT ScreenHostWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case winport::WM_CREATE: {
      auto* view = new TradepilotView;
      if (!StartView(*view, hwnd())) {
        delete view;
        // Answering -1 to WM_CREATE makes the creation of the host window itself fail.
        return -1;
      }
      view_ = view;
      return 0;
    }
    case winport::WM_SIZE:
      // A size message can come before view_ is set or after the view's window has gone.
      if (view_ && winport::IsWindow(view_->hwnd())) {
        winport::MoveWindow(view_->hwnd(), 0, 0, winport::LOWORD(static_cast<std::uintptr_t>(lParam)),
                            winport::HIWORD(static_cast<std::uintptr_t>(lParam)));
      }
      return Window::WindowProc(message, wParam, lParam);
    case winport::WM_ERASEBKGND:
      // Nonzero tells Windows the background is done; the view covers the whole area, so erasing
      // would only flicker.
      return 1;
    case winport::WM_NCDESTROY:
      view_ = nullptr;  // the view went with its window
      return Window::WindowProc(message, wParam, lParam);
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace tradepilot
