// ScreenHostWnd: the child window the screen library builds over the main
// program's screen window.  Its creation creates TradepilotView over its
// whole area and starts it; a resize resizes the view.
//
// CreateScreen creates the host and DestroyScreen destroys and deletes it;
// the view deletes itself with its window.  UI thread only.
#ifndef TRADEPILOT_SCREEN_HOST_WND_H_
#define TRADEPILOT_SCREEN_HOST_WND_H_

#include "tradepilot_view.h"
#include "winport/ui/window.h"

namespace tradepilot {

constexpr winport::UINT kScreenControlId = 999;

class ScreenHostWnd : public winport::Window {
 public:
  ~ScreenHostWnd() override;

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
  TradepilotView* view() const { return view_; }

 private:
  TradepilotView* view_ = nullptr;
};

// Creates `view`'s window as a child of `host`, moves it over the host's
// area, runs its initial update and shows it.  False when the window cannot
// be made (the view object then belongs to the caller still).
bool StartView(TradepilotView& view, winport::HWND host);

}  // namespace tradepilot

#endif  // TRADEPILOT_SCREEN_HOST_WND_H_
