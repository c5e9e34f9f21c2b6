// The download progress window (dialog 153): two bars, three counters, a
// status line and a cancel button.  It lives on the progress display's own
// thread and redraws from the shared record whenever "VQRefreshProgress"
// arrives.  Cancelling sets the download-cancel flag, hides the button and
// the bars, and posts "COMMSMAIN_FILEDOWNCANCEL_BOOTLINE" to the window to
// notify; the window stays until it is closed, and later refreshes change
// nothing.  Closing it ends its thread's message loop.  Owner thread only,
// except the flag.
#ifndef BOOTLINE_APP_PROGRESS_DLG_H_
#define BOOTLINE_APP_PROGRESS_DLG_H_

#include <atomic>
#include <map>

#include "app/progress_share.h"
#include "winport/control.h"
#include "winport/dialog.h"

namespace bootline {

class CProgressDlg : public winport::Dialog {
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

  CProgressDlg(winport::HWND parent, winport::HWND notify, ProgressShare& share, std::atomic<bool>& download_cancel)
      : Dialog(kTemplate, parent), notify_(notify), share_(share), download_cancel_(download_cancel) {}

  bool OnInitDialog() override;
  // The cancel button.
  void OnOK() override;
  // No caption and no close box: Escape does not end the window.
  void OnCancel() override {}
  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

  int bar_position(int id) const { return bars_.at(id); }
  bool cancelled() const { return cancelled_; }
  // Immediate redraws (a visibility flag changed).
  int redraws() const { return redraws_; }

 private:
  void Refresh(bool initial);
  void ShowControl(int id, bool shown);

  winport::HWND notify_;
  ProgressShare& share_;
  std::atomic<bool>& download_cancel_;
  std::map<int, winport::Control> controls_;
  std::map<int, int> bars_{{kOverallBar, 0}, {kFileBar, 0}};
  ProgressValues applied_;
  bool cancelled_ = false;
  int redraws_ = 0;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_PROGRESS_DLG_H_
