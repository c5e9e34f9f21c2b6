// The login window's side of the download progress display.
//
// Start runs the progress window on a thread of its own (the login window's
// thread is busy in its download loops) and returns once the window exists,
// or, when it could not be made, once that thread has ended.  The setters
// write the shared record and ask the window to redraw with
// "VQRefreshProgress", returning after it has; on the thread that started the
// display they also let that thread's queued messages run, at most every
// 100 ms, so the login window stays responsive.  Exit closes the window and
// joins its thread before anything it uses goes away.
//
// Prepare, Start, Exit and destruction belong to the login window's thread;
// the setters and the cancel flag may be used from the gateway socket's
// worker as well while the display is started.
#ifndef BOOTLINE_APP_PROGRESS_MNG_H_
#define BOOTLINE_APP_PROGRESS_MNG_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/progress_share.h"
#include "winport/loop/thread.h"
#include "winport/base/types.h"

namespace bootline {

class CProgressMng {
 public:
  // The progress window takes its skin and links from `app_folder`.
  explicit CProgressMng(std::string app_folder = {}) : app_folder_(std::move(app_folder)) {}
  virtual ~CProgressMng();
  CProgressMng(const CProgressMng&) = delete;
  CProgressMng& operator=(const CProgressMng&) = delete;

  // The window's owner and the window told of a cancel.
  void Prepare(winport::HWND parent, winport::HWND notify);
  // False when the progress window could not be created.
  bool Start();
  void Exit();

  void SetOverallPos(int percent);
  void SetFilePos(int percent);
  void SetProgressText(int slot, std::string_view text);
  void RefreshProgress();

  bool started() const { return started_; }
  // The user cancelled the downloads from the progress window.
  bool download_cancelled() const { return download_cancel_; }
  // The progress window (0 when there is none).
  winport::HWND dialog() const { return dialog_; }
  ProgressShare& share() { return share_; }

 private:
  void PumpWaitingMessages();

  const std::string app_folder_;
  ProgressShare share_;
  std::atomic<bool> download_cancel_{false};
  std::atomic<winport::HWND> dialog_{0};
  std::unique_ptr<winport::Thread> thread_;
  winport::HWND parent_ = 0;
  winport::HWND notify_ = 0;
  std::atomic<bool> started_{false};  // the socket's worker asks too
  std::thread::id owner_thread_;
  std::int64_t last_pump_ms_ = 0;
  bool pumped_ = false;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_PROGRESS_MNG_H_
