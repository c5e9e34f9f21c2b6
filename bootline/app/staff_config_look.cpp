// The staff settings dialog's look: no title bar, its background read as a
// DIB (the window takes its size) and painted with its palette, red without
// one; skinned buttons and banners and the status line at fixed places; the
// check boxes and labels drawn transparently over the background; the
// window placed on its opener's top-left corner and moved by a press
// anywhere on it.
#include <array>

#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"
#include "app/skin/control_places.h"
#include "app/skin/skin_loader.h"
#include "app/staff_config_dlg.h"
#include "winport/base/paint_messages.h"

namespace bootline {

namespace {

using namespace winport;

constexpr int kStatus = 191;
constexpr std::array<int, 6> kButtonIds = {IDOK, IDCANCEL, 230, 231, 232, 233};
// The check boxes, labels and radio buttons drawn over the background.
constexpr std::array<int, 17> kTransparentIds = {176, 177, 178, 239, 181, 189, 190, 182, 184,
                                                 185, 186, 187, 192, 193, 194, 195, 179};

const Brush kHollowBrush{RGB(0, 0, 0), true};

constexpr std::array<Placement, 7> kPlacements = {{
    {IDOK, {473, 330, 60, 25}},
    {IDCANCEL, {536, 330, 60, 25}},
    {kStatus, {397, 360, 199, 20}},
    {230, {10, 467, 178, 43}},
    {231, {193, 467, 178, 43}},
    {232, {376, 467, 178, 43}},
    {233, {560, 473, 63, 32}},
}};

}  // namespace

CStaffConfigDlg::~CStaffConfigDlg() {
  // The window goes before the controls it paints.
  if (hwnd() != 0) DestroyWindow(hwnd());
}

void CStaffConfigDlg::SetWindowLook() {
  SetWindowStyle(hwnd(), GetWindowStyle(hwnd()) & ~WS_CAPTION);
  for (int id : kButtonIds) {
    auto button = std::make_unique<CSkinButton>();
    button->CreateChild("Button", hwnd(), static_cast<UINT>(id));
    controls_[id] = std::move(button);
  }
  controls_[kStatus] = std::make_unique<Control>();
  controls_[kStatus]->CreateChild("Static", hwnd(), kStatus);
  PlaceControls();
  LoadSkin();
}

void CStaffConfigDlg::LoadSkin() {
  const std::string folder = SkinFolder(app_folder_);
  background_ = CDibHelper::DibRead(folder + "staff_config_bg.bmp");
  // Without a background the buttons keep no pictures either.
  if (background_ == nullptr) return;
  CDibHelper::DibCreatePalette(background_, palette_);
  background_width_ = CDibHelper::DibWidth(*background_);
  background_height_ = CDibHelper::DibHeight(*background_);
  const RECT at = GetWindowRectInParent(hwnd());
  MoveWindow(hwnd(), at.left, at.top, background_width_, background_height_);
  const auto button = [this](int id) { return static_cast<CSkinButton*>(controls_.at(id).get()); };
  button(IDOK)->LoadStateBitmaps(folder + "btn_ok", 0, 0, 0, 0);
  button(IDCANCEL)->LoadStateBitmaps(folder + "btn_cancel", 0, 0, 0, 0);
  for (int n = 0; n < 4; ++n) {
    button(230 + n)->LoadSingleBitmap(folder + "btn_banner" + std::to_string(n + 1) + ".bmp", 0, 0, 0, 0);
  }
}

void CStaffConfigDlg::PlaceControls() { MoveToPlaces(hwnd(), kPlacements); }

void CStaffConfigDlg::PlaceAtParent() {
  if (!IsWindow(parent())) return;
  const RECT owner = GetWindowRect(parent());
  SetWindowPos(hwnd(), 0, owner.left, owner.top, 0, 0, SWP_NOSIZE);
}

void CStaffConfigDlg::Paint(DeviceContext& dc) {
  const RECT client = GetClientRect(hwnd());
  if (background_ == nullptr) {
    dc.FillRect(client, kNoBackgroundColour);
    return;
  }
  CDibHelper::DibPaint(dc, client, background_, {0, 0, background_width_, background_height_}, &palette_);
}

Bitmap CStaffConfigDlg::Snapshot() {
  const RECT client = GetClientRect(hwnd());
  Bitmap face(client.Width(), client.Height());
  DeviceContext dc(face);
  SendMessage(hwnd(), WM_PAINT, reinterpret_cast<WPARAM>(&dc));
  controls_.at(kStatus)->set_text(status_text_);
  for (HWND child : GetChildWindows(hwnd())) {
    if (IsWindowVisible(child) && !DrawSkinButtonAt(dc, child)) PaintTextControl(dc, child);
  }
  return face;
}

LRESULT CStaffConfigDlg::OnCtlColor(WPARAM wParam, LPARAM lParam) {
  const int id = GetDlgCtrlID(static_cast<HWND>(lParam));
  const bool status = id == kStatus;
  const bool transparent = std::find(kTransparentIds.begin(), kTransparentIds.end(), id) != kTransparentIds.end();
  if (wParam == 0 || (!status && !transparent)) return Dialog::WindowProc(WM_CTLCOLORSTATIC, wParam, lParam);
  auto* dc = reinterpret_cast<DeviceContext*>(wParam);
  if (status) {
    dc->SetBkColor(kStatusColour);
    dc->SetTextColor(kStatusTextColour);
  } else {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
  }
  return BrushAnswer(&kHollowBrush);
}

LRESULT CStaffConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (wParam != 0) Paint(*reinterpret_cast<DeviceContext*>(wParam));
      return Dialog::WindowProc(message, 0, lParam);
    case WM_SIZE: {
      const LRESULT result = Dialog::WindowProc(message, wParam, lParam);
      PlaceControls();
      return result;
    }
    case WM_CTLCOLORSTATIC:
      return OnCtlColor(wParam, lParam);
    case WM_LBUTTONDOWN: {
      const LRESULT result = Dialog::WindowProc(message, wParam, lParam);
      // A press anywhere moves the window, as a press on a title bar does.
      PostMessage(hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return result;
    }
    default:
      return Dialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace bootline
