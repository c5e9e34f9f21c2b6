// The login window's controls and look: their fixed places, the skin and
// the toggles' pictures, the colours of the status line and the labels, the
// icon, and the centre-banner click area's cursor and press.
#include <array>

#include "app/launcher_resources.h"
#include "app/login_dlg.h"
#include "app/skin/control_places.h"
#include "app/skin/skin_loader.h"
#include "winport/gfx/sysparams.h"
#include "winport/base/paint_messages.h"

namespace bootline {

namespace {

using namespace winport;

// A button's position here is its index in buttons_, which the skin's lookup in CreateControls
// relies on.
constexpr std::array<int, 15> kButtonIds = {IDOK, IDCANCEL, IDC_SETTINGS, 161, 162, 163, 164, 165,
                                            230,  231,      232,          233, 234, 235, 236};
constexpr std::array<int, 3> kEditIds = {IDC_USER_ID, IDC_PASSWORD, IDC_CERT_PASSWORD};
// Windows gives static controls that need no id of their own the id -1.
constexpr int kUnnamedStatic = -1;

// Both brushes live at namespace scope because the colour message is answered with their address,
// which has to stay valid after the handler returns.
const Brush kStatusBrush{CLoginDlg::kStatusColour, false};
const Brush kLabelBrush{CLoginDlg::kLabelColour, false};

// Each place is left, top, width, height. The login button starts at 397 and is 75 wide, so it
// ends at 472, two units before the settings button at 474. The 17 entries are the three edits,
// the status line and 13 of the 15 buttons; 164 and 165 are hidden and have no place.
constexpr std::array<Placement, 17> kPlacements = {{
    {IDC_USER_ID, {475, 123, 121, 18}},
    {IDC_PASSWORD, {475, 150, 121, 18}},
    {IDC_CERT_PASSWORD, {475, 177, 121, 18}},
    {IDC_SAVE_ID, {580, 248, 13, 13}},
    {IDC_INQUIRY_ONLY, {460, 270, 13, 13}},
    {IDC_ORDER_CERT, {580, 270, 13, 13}},
    {IDOK, {397, 207, 75, 25}},
    {IDC_SETTINGS, {474, 207, 60, 25}},
    {IDCANCEL, {536, 207, 60, 25}},
    {IDC_STATUS, {395, 325, 200, 20}},
    {163, {397, 295, 65, 25}},
    {161, {464, 295, 65, 25}},
    {162, {531, 295, 65, 25}},
    {230, {10, 467, 178, 43}},
    {231, {193, 467, 178, 43}},
    {232, {376, 467, 178, 43}},
    {233, {560, 473, 63, 32}},
}};

}  // namespace

// The children are created first, since placing them and loading the skin both look them up by id.
void CLoginDlg::CreateControls() {
  for (std::size_t i = 0; i < kButtonIds.size(); ++i) {
    buttons_[i] = std::make_unique<CSkinButton>();
    buttons_[i]->CreateChild("Button", hwnd(), static_cast<UINT>(kButtonIds[i]));
  }
  // The two centre-banner buttons stay hidden.
  ShowWindow(GetDlgItem(hwnd(), 164), SW_HIDE);
  ShowWindow(GetDlgItem(hwnd(), 165), SW_HIDE);
  for (std::size_t i = 0; i < kEditIds.size(); ++i) {
    fields_[i] = std::make_unique<Control>();
    fields_[i]->CreateChild("Edit", hwnd(), static_cast<UINT>(kEditIds[i]));
  }
  // The status line takes the slot after the three edits, index 3.
  fields_[kEditIds.size()] = std::make_unique<Control>();
  fields_[kEditIds.size()]->CreateChild("Static", hwnd(), IDC_STATUS);
  PlaceControls();
  LoadWindowSkin(*this, app_folder_, kLoginSkin, [this](int id) -> CSkinButton* {
    for (std::size_t i = 0; i < kButtonIds.size(); ++i) {
      if (kButtonIds[i] == id) return buttons_[i].get();
    }
    // An id that belongs to no button gets a null pointer.
    return nullptr;
  });
}

void CLoginDlg::PlaceControls() { MoveToPlaces(hwnd(), kPlacements); }

void CLoginDlg::ShowToggle(int id, bool on) {
  const HWND toggle = GetDlgItem(hwnd(), id);
  auto* button = dynamic_cast<CSkinButton*>(FromHandle(toggle));
  // Covers both a missing control and one of another class, as dynamic_cast passes a null pointer
  // through.
  if (button == nullptr) return;
  button->LoadPlainBitmap(SkinFolder(app_folder_) + (on ? kCheckOnFile : kCheckOffFile));
  InvalidateRect(toggle, nullptr, TRUE);
}

void CLoginDlg::ShowSettingsToggles() {
  const CommsSettings& s = form_->settings();
  ShowToggle(IDC_SAVE_ID, s.idsave != 0);
  ShowToggle(IDC_INQUIRY_ONLY, s.only_inquiry != 0);
  // Staff see this toggle off whatever the stored setting says; for user types other than 0 and 1
  // its picture is left alone.
  if (s.user_type == 0) ShowToggle(IDC_ORDER_CERT, s.use_order_cert != 0);
  if (s.user_type == 1) ShowToggle(IDC_ORDER_CERT, false);
}

void CLoginDlg::SetWindowLook() {
  // The skin draws the whole window: no title bar; the launcher's icon for
  // the task bar and the window list.
  SetWindowStyle(hwnd(), GetWindowStyle(hwnd()) & ~WS_CAPTION);
  // The window is given the address of the icon member, so the icon has to live as long as the
  // window uses it.
  SendMessage(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(&icon_));
  SendMessage(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(&icon_));
}

// Copies the state into the child before the base class paints it, so a change in the form or in
// status_text_ shows at the next paint. The password characters themselves are not handed to the
// control.
void CLoginDlg::PaintControl(DeviceContext& dc, HWND child) {
  // The edits and the status line show what the input model holds; the
  // password edits one "*" per character.
  const int id = GetDlgCtrlID(child);
  if (id == IDC_STATUS) {
    SetWindowText(child, status_text_);
  } else if (form_ && (id == IDC_USER_ID || id == IDC_PASSWORD || id == IDC_CERT_PASSWORD)) {
    const EditState& edit = form_->edit(id);
    SetWindowText(child, id == IDC_USER_ID ? edit.text : std::string(edit.text.size(), '*'));
    EnableWindow(child, edit.enabled ? TRUE : FALSE);
  }
  CSkinDialog::PaintControl(dc, child);
}

// An empty result means the message wasn't dealt with here and the caller should go on with it; a
// value is the final answer.
std::optional<LRESULT> CLoginDlg::HandleLookMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      // The base class handles the new size first, so the fixed places set afterwards are the ones
      // that hold.
      const LRESULT result = CSkinDialog::WindowProc(message, wParam, lParam);
      PlaceControls();
      return result;
    }
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(static_cast<HWND>(lParam));
      if (wParam == 0 || (id != IDC_STATUS && id != kUnnamedStatic)) return std::nullopt;
      auto* dc = reinterpret_cast<DeviceContext*>(wParam);
      CSkinDialog::WindowProc(message, wParam, lParam);  // the base colours first
      dc->SetBkColor(id == IDC_STATUS ? kStatusColour : kLabelColour);
      dc->SetTextColor(id == IDC_STATUS ? kStatusTextColour : RGB(0, 0, 0));
      return BrushAnswer(id == IDC_STATUS ? &kStatusBrush : &kLabelBrush);
    }
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(&icon_);
    case WM_SETCURSOR:
      // TRUE tells Windows that the cursor is set and ends further processing of the message.
      if (ShowClickAreaCursor(hwnd(), click_area_)) return TRUE;
      return std::nullopt;
    case WM_LBUTTONDOWN:
      if (OpenCenterClick(links_, click_area_, lParam)) return 0;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace bootline
