/*
 * Draws the download progress window and turns its input into a cancel or an opened page.
 * Initialisation builds the controls, places and skins them, then runs a first Refresh; later
 * refresh messages copy a new snapshot of the shared record into the controls. applied_ keeps the
 * last snapshot, so visibility is touched only when a flag differs. Bar positions live in bars_
 * and are painted here, not by the bar controls. Once OnOK has set cancelled_, Refresh returns at
 * once, so the cleared state stays on screen.
 */
#include "app/progress_dlg.h"

#include <algorithm>
#include <array>

#include "app/registered_messages.h"
#include "app/skin/control_places.h"
#include "app/skin/skin_loader.h"
#include "winport/gfx/sysparams.h"
#include "winport/ui/message_loop.h"
#include "winport/base/paint_messages.h"

namespace bootline {

namespace {

using namespace winport;

constexpr const char* kStaticClass = "Static";
constexpr const char* kBarClass = "msctls_progress32";
constexpr int kFirstBanner = 230;
constexpr int kLastButton = 235;  // 234 and 235 stay hidden
constexpr COLORREF kBarColour = RGB(0, 0, 128);

// Kept at namespace scope because OnCtlColor answers with their addresses, which must stay valid
// after it returns.
const Brush kStatusBrush{CProgressDlg::kStatusColour, false};
const Brush kWhiteBrush{RGB(255, 255, 255), false};

constexpr std::array<Placement, 11> kPlacements = {{
    {CProgressDlg::kFilesDone, {475, 119, 121, 18}},
    {CProgressDlg::kFilesTotal, {475, 146, 121, 18}},
    {CProgressDlg::kFileSize, {475, 173, 121, 18}},
    {CProgressDlg::kOverallBar, {475, 197, 121, 18}},
    {CProgressDlg::kFileBar, {475, 224, 121, 18}},
    {CProgressDlg::kStatus, {397, 328, 199, 19}},
    {CProgressDlg::kCancelButton, {536, 297, 60, 25}},
    {230, {10, 467, 178, 43}},
    {231, {193, 467, 178, 43}},
    {232, {376, 467, 178, 43}},
    {233, {560, 473, 63, 32}},
}};

}  // namespace

// share and download_cancel are held by reference, so both must outlive the dialog.
CProgressDlg::CProgressDlg(std::string app_folder, HWND parent, HWND notify, ProgressShare& share,
                           std::atomic<bool>& download_cancel)
    : CSkinDialog(kTemplate, parent),
      app_folder_(std::move(app_folder)),
      notify_(notify),
      share_(share),
      download_cancel_(download_cancel) {}

CProgressDlg::~CProgressDlg() {
  // The window goes before the controls it paints.
  if (hwnd() != 0) DestroyWindow(hwnd());
}

// Each control is stored under its id. The later controls_.at(id) calls throw for an id that was
// not added here.
void CProgressDlg::CreateControls() {
  const auto add = [this](int id, std::unique_ptr<Control> control, const char* class_name) {
    control->CreateChild(class_name, hwnd(), static_cast<UINT>(id));
    controls_[id] = std::move(control);
  };
  for (int id : {kFilesDone, kFilesTotal, kFileSize, kStatus}) add(id, std::make_unique<Control>(), kStaticClass);
  for (int id : {kOverallBar, kFileBar}) add(id, std::make_unique<Control>(), kBarClass);
  add(kCancelButton, std::make_unique<CSkinButton>(), "Button");
  for (int id = kFirstBanner; id <= kLastButton; ++id) add(id, std::make_unique<CSkinButton>(), "Button");
  for (int id : {234, 235}) ShowWindow(controls_.at(id)->hwnd(), SW_HIDE);
}

void CProgressDlg::PlaceControls() { MoveToPlaces(hwnd(), kPlacements); }

bool CProgressDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  click_area_ = ReadClickArea(app_folder_);
  links_.LoadHtmlIni(app_folder_);
  CreateControls();
  PlaceControls();
  // The lookup hands the loader null for an id that is absent or whose control is no CSkinButton,
  // such as a bar. It searches controls_, so the controls must exist before this call.
  LoadWindowSkin(*this, app_folder_, kDownloadProgressSkin, [this](int id) -> CSkinButton* {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : dynamic_cast<CSkinButton*>(found->second.get());
  });
  CenterWindow(hwnd(), parent());
  Refresh(true);
  return true;
}

void CProgressDlg::ShowControl(int id, bool shown) {
  const HWND control = controls_.at(id)->hwnd();
  EnableWindow(control, shown ? TRUE : FALSE);
  ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

// OnInitDialog passes true, which applies the visibility flags whatever applied_ holds; refresh
// messages pass false and apply only the flags that changed.
void CProgressDlg::Refresh(bool initial) {
  if (cancelled_) return;
  const ProgressValues values = share_.Snapshot();
  controls_.at(kFilesDone)->set_text(values.texts[0]);
  controls_.at(kFilesTotal)->set_text(values.texts[1]);
  controls_.at(kFileSize)->set_text(values.texts[2]);
  controls_.at(kStatus)->set_text(values.texts[3]);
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
  // While the bars are hidden their old positions stay, and the next refresh with them shown picks
  // up the current values.
  if (initial || values.bars_shown) {
    bars_[kOverallBar] = values.overall;
    bars_[kFileBar] = values.file;
  }
  if (initial) SetWindowText(hwnd(), "");
  applied_ = values;
  // A new text or bar position alone does not count as a redraw.
  if (changed && !initial) ++redraws_;
}

// cancelled_ is set first so that no later refresh brings back the button, bars or counters
// cleared below. The file size and status texts are left as they are.
void CProgressDlg::OnOK() {
  cancelled_ = true;
  download_cancel_ = true;
  ShowControl(kCancelButton, false);
  ShowControl(kOverallBar, false);
  ShowControl(kFileBar, false);
  controls_.at(kFilesDone)->set_text("");
  controls_.at(kFilesTotal)->set_text("");
  bars_[kOverallBar] = 0;
  bars_[kFileBar] = 0;
  ++redraws_;
  // Posted, not sent, so this thread does not wait for the receiver to handle it.
  if (IsWindow(notify_)) PostMessage(notify_, Messages().filedown_cancel, 0, 0);
}

bool CProgressDlg::OnCommand(WORD id, WORD code, HWND control) {
  if (OpenBanner(links_, id)) return true;
  // The two hidden buttons beside the banners open the centre banners' pages.
  if (id == 234 || id == 235) {
    links_.Open(id == 234 ? Link::kCenterBanner1 : Link::kCenterBanner2);
    return true;
  }
  return CSkinDialog::OnCommand(id, code, control);
}

LRESULT CProgressDlg::OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = GetDlgCtrlID(static_cast<HWND>(lParam));
  const bool status = id == kStatus;
  // Only the four text controls are coloured here; other messages and controls, and a null device
  // context, go to the base class.
  if (message != WM_CTLCOLORSTATIC || wParam == 0 || (!status && id != kFilesDone && id != kFilesTotal &&
                                                      id != kFileSize)) {
    return CSkinDialog::WindowProc(message, wParam, lParam);
  }
  auto* dc = reinterpret_cast<DeviceContext*>(wParam);
  dc->SetBkColor(status ? kStatusColour : kCounterColour);
  dc->SetTextColor(RGB(0, 0, 0));
  return BrushAnswer(status ? &kStatusBrush : &kWhiteBrush);
}

void CProgressDlg::PaintControl(DeviceContext& dc, HWND child) {
  const int id = GetDlgCtrlID(child);
  if (id != kOverallBar && id != kFileBar) {
    CSkinDialog::PaintControl(dc, child);
    return;
  }
  const RECT at = GetWindowRectInParent(child);
  dc.FillRect(at, GetSysColor(COLOR_BTNFACE));
  dc.FrameRect(at, GetSysColor(COLOR_BTNSHADOW));
  const int inner = at.Width() - 2;
  // A bar 121 wide has 119 inside its frame, so position 50 fills 119 * 50 / 100 = 59. A position
  // of 150 is clamped to 100 and fills all 119.
  const int filled = inner * std::clamp(bars_.at(id), 0, 100) / 100;
  if (filled > 0) dc.FillRect({at.left + 1, at.top + 1, at.left + 1 + filled, at.bottom - 1}, kBarColour);
}

LRESULT CProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Tested apart from the switch because the message number is obtained at run time and cannot be
  // a case label.
  if (message == Messages().refresh_progress) {
    Refresh(false);
    return 0;
  }
  switch (message) {
    case WM_SIZE: {
      const LRESULT result = CSkinDialog::WindowProc(message, wParam, lParam);
      PlaceControls();
      return result;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      return OnCtlColor(message, wParam, lParam);
    case WM_SETCURSOR:
      if (ShowClickAreaCursor(hwnd(), click_area_)) return TRUE;
      break;
    case WM_LBUTTONDOWN:
      if (OpenCenterClick(links_, click_area_, lParam)) return 0;
      break;
    case WM_CLOSE:
      // Destroying the window brings WM_DESTROY, whose quit message ends the loop that
      // CProgressMng runs on this thread.
      DestroyWindow(hwnd());
      return 0;
    case WM_DESTROY:
      // Ends the display's thread.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return CSkinDialog::WindowProc(message, wParam, lParam);
}

}  // namespace bootline
