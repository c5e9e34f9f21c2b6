#include "app/progress_dlg.h"

#include <array>

#include "app/registered_messages.h"
#include "winport/message_loop.h"

namespace bootline {

namespace {

using namespace winport;

struct Placement {
  int id;
  const char* class_name;
  RECT rect;  // x, y, width, height as given to MoveWindow
};

constexpr std::array<Placement, 7> kPlacements = {{
    {CProgressDlg::kFilesDone, "Static", {475, 119, 121, 18}},
    {CProgressDlg::kFilesTotal, "Static", {475, 146, 121, 18}},
    {CProgressDlg::kFileSize, "Static", {475, 173, 121, 18}},
    {CProgressDlg::kOverallBar, "msctls_progress32", {475, 197, 121, 18}},
    {CProgressDlg::kFileBar, "msctls_progress32", {475, 224, 121, 18}},
    {CProgressDlg::kStatus, "Static", {397, 328, 199, 19}},
    {CProgressDlg::kCancelButton, "Button", {536, 297, 60, 25}},
}};

}  // namespace

bool CProgressDlg::OnInitDialog() {
  for (const Placement& p : kPlacements) {
    winport::Control& control = controls_[p.id];
    if (!control.CreateChild(p.class_name, hwnd(), static_cast<UINT>(p.id))) return false;
    MoveWindow(control.hwnd(), p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, FALSE);
  }
  Refresh(true);
  return true;
}

void CProgressDlg::ShowControl(int id, bool shown) {
  const HWND control = controls_.at(id).hwnd();
  EnableWindow(control, shown ? TRUE : FALSE);
  ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

void CProgressDlg::Refresh(bool initial) {
  if (cancelled_) return;
  const ProgressValues values = share_.Snapshot();
  controls_.at(kFilesDone).set_text(values.texts[0]);
  controls_.at(kFilesTotal).set_text(values.texts[1]);
  controls_.at(kFileSize).set_text(values.texts[2]);
  controls_.at(kStatus).set_text(values.texts[3]);
  bool changed = false;
  if (initial || values.cancel_shown != applied_.cancel_shown) {
    ShowControl(kCancelButton, values.cancel_shown);
    changed = true;
  }
  if (initial || values.bars_shown != applied_.bars_shown) {
    ShowControl(kOverallBar, values.bars_shown);
    ShowControl(kFileBar, values.bars_shown);
    changed = true;
  }
  if (initial || values.window_shown != applied_.window_shown) {
    ShowWindow(hwnd(), values.window_shown ? SW_SHOW : SW_HIDE);
    changed = true;
  }
  if (initial || values.bars_shown) {
    bars_[kOverallBar] = values.overall;
    bars_[kFileBar] = values.file;
  }
  if (initial) SetWindowText(hwnd(), "");
  applied_ = values;
  if (changed && !initial) ++redraws_;
}

void CProgressDlg::OnOK() {
  cancelled_ = true;
  download_cancel_ = true;
  ShowControl(kCancelButton, false);
  ShowControl(kOverallBar, false);
  ShowControl(kFileBar, false);
  controls_.at(kFilesDone).set_text("");
  controls_.at(kFilesTotal).set_text("");
  bars_[kOverallBar] = 0;
  bars_[kFileBar] = 0;
  ++redraws_;
  if (IsWindow(notify_)) PostMessage(notify_, Messages().filedown_cancel, 0, 0);
}

LRESULT CProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Messages().refresh_progress) {
    Refresh(false);
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd());
      return 0;
    case WM_DESTROY:
      // Ends the display's thread.
      PostQuitMessage(0);
      return 0;
    default:
      return Dialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace bootline
