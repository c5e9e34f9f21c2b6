/*
 * Connects the download code to a progress window running on its own thread. The setters follow
 * one path: store the value in the share, let waiting messages run, then send the refresh message,
 * whose handler reads the share back. dialog_ links the two threads: the window's thread sets it
 * once the window exists and clears it when its loop ends, and while it is 0 no refresh is sent.
 * Prepare must come before Start, since it sets the owner and notify windows Start uses.
 */
#include "app/progress_mng.h"

#include "app/progress_dlg.h"
#include "app/registered_messages.h"
#include "winport/os/clock.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace bootline {

namespace {

constexpr std::int64_t kPumpIntervalMs = 100;

}  // namespace

CProgressMng::~CProgressMng() {
  if (started_ || thread_) Exit();
}

void CProgressMng::Prepare(winport::HWND parent, winport::HWND notify) {
  parent_ = parent;
  notify_ = notify;
  share_.Reset();
  started_ = true;
}

bool CProgressMng::Start() {
  download_cancel_ = false;
  owner_thread_ = std::this_thread::get_id();
  thread_ = std::make_unique<winport::Thread>();
  // Taken here, on the calling thread, because inside the lambda it would refer to the new thread.
  const winport::Waker starter = winport::CurrentThreadWaker();
  const bool running = thread_->Start([this, starter] {
    CProgressDlg dialog(app_folder_, parent_, notify_, share_, download_cancel_);
    // An owner that is no window refuses the dialog, as the platform does.
    if ((parent_ != 0 && !winport::IsWindow(parent_)) || !dialog.CreateModeless()) return;
    dialog_ = dialog.hwnd();
    starter.Wake();
    winport::RunMessageLoop();
    dialog_ = 0;
  });
  // The second condition ends the wait when the thread leaves without making a window.
  if (running) winport::PumpUntil([this] { return dialog_ != 0 || !thread_->running(); });
  if (dialog_ != 0) return true;
  // The window could not be made: nothing is left running.
  thread_->Join();
  thread_.reset();
  return false;
}

void CProgressMng::Exit() {
  started_ = false;
  if (!thread_) return;
  // Closed on its own thread, which then ends its loop; the join answers
  // whatever that thread sends here meanwhile.
  if (const winport::HWND dialog = dialog_; dialog != 0) winport::SendMessage(dialog, winport::WM_CLOSE);
  thread_->Join();
  thread_.reset();
  dialog_ = 0;
  share_.Reset();
}

void CProgressMng::SetOverallPos(int percent) {
  share_.SetOverall(percent);
  PumpWaitingMessages();
  RefreshProgress();
}

void CProgressMng::SetFilePos(int percent) {
  share_.SetFile(percent);
  PumpWaitingMessages();
  RefreshProgress();
}

void CProgressMng::SetProgressText(int slot, std::string_view text) {
  share_.SetText(slot, text);
  PumpWaitingMessages();
  RefreshProgress();
}

void CProgressMng::RefreshProgress() {
  if (const winport::HWND dialog = dialog_; dialog != 0) {
    winport::SendMessage(dialog, Messages().refresh_progress, 0, 0);
  }
}

void CProgressMng::PumpWaitingMessages() {
  if (std::this_thread::get_id() != owner_thread_) return;
  const std::int64_t now = winport::GetClock().NowMs();
  // pumped_ lets the first call through, since last_pump_ms_ holds no real time yet.
  if (pumped_ && now - last_pump_ms_ < kPumpIntervalMs) return;
  pumped_ = true;
  last_pump_ms_ = now;
  winport::PumpPending();
}

}  // namespace bootline
