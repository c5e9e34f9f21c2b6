// The download progress window (dialog 153): a skinned window with two bars,
// three counters, a status line, a cancel button and the launcher's banners.
// It lives on the progress display's own thread and redraws from the shared
// record whenever "VQRefreshProgress" arrives.  Cancelling sets the
// download-cancel flag, hides the button and the bars, and posts
// "COMMSMAIN_FILEDOWNCANCEL_BOOTLINE" to the window to notify; the window
// stays until it is closed, and later refreshes change nothing.  Closing it
// ends its thread's message loop.
//
// Its look: the "version_bg.bmp" skin of the application folder's skin
// folder, controls at fixed places, the counters on a cream field and the
// status line on grey, centred over its owner; the hand cursor over the
// centre-banner click area of html.ini, whose press opens the centre-banner
// page, and the banners open their pages.  Owner thread only, except the flag.
#ifndef BOOTLINE_APP_PROGRESS_DLG_H_
#define BOOTLINE_APP_PROGRESS_DLG_H_

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "app/link_set.h"
#include "app/progress_share.h"
#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"
#include "winport/shell/activex_control.h"

namespace bootline {

class CProgressDlg : public CSkinDialog {
 public:
  enum ControlId : int {
    kCancelButton = 1,
    kFilesDone = 160,
    kFilesTotal = 162,
    kFileSize = 164,
    kStatus = 165,
    kFileBar = 173,
    kOverallBar = 175,
  };
  static constexpr winport::UINT kTemplate = 153;
  // The counters' field and the status line's grey.
  static constexpr winport::COLORREF kCounterColour = winport::RGB(253, 251, 244);
  static constexpr winport::COLORREF kStatusColour = winport::RGB(200, 202, 204);

  CProgressDlg(std::string app_folder, winport::HWND parent, winport::HWND notify, ProgressShare& share,
               std::atomic<bool>& download_cancel);
  ~CProgressDlg() override;

  bool OnInitDialog() override;
  // The cancel button.
  void OnOK() override;
  // No caption and no close box: Escape does not end the window.
  void OnCancel() override {}
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  int bar_position(int id) const { return bars_.at(id); }
  bool cancelled() const { return cancelled_; }
  // Immediate redraws (a visibility flag changed).
  int redraws() const { return redraws_; }
  const winport::RECT& click_area() const { return click_area_; }

 protected:
  // The bars as a sunken frame filled to their position; the rest as the
  // skinned dialog draws them.
  void PaintControl(winport::DeviceContext& dc, winport::HWND child) override;

 private:
  void CreateControls();
  void PlaceControls();
  void Refresh(bool initial);
  void ShowControl(int id, bool shown);
  winport::LRESULT OnCtlColor(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam);

  const std::string app_folder_;
  winport::HWND notify_;
  ProgressShare& share_;
  std::atomic<bool>& download_cancel_;
  CLinkSet links_;
  winport::RECT click_area_{};
  std::map<int, std::unique_ptr<winport::Control>> controls_;
  std::map<int, int> bars_{{kOverallBar, 0}, {kFileBar, 0}};
  ProgressValues applied_;
  bool cancelled_ = false;
  int redraws_ = 0;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_PROGRESS_DLG_H_
