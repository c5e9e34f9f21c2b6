/*
 * Builds a small form in code, follows the account kind as the radios are clicked and hands name,
 * kind and multiplier to the caller through getters. The two boxes are read only in Accept, which
 * the OK button and Enter share. A dialog that was never accepted still has an empty name and the
 * multiplier "1", though its kind may have changed.
 */
#include "group_add_dlg.h"

#include "number_text.h"
#include "winport/ui/keyboard.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

// The starting kind has to match the radio that OnInitDialog checks, since afterwards kind_
// changes only on a click.
GroupAddDlg::GroupAddDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent), kind_(cp949(u8"코스피선물")) {
  set_caption(cp949(u8"그룹 추가"));
}

GroupAddDlg::~GroupAddDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

terminal::VQRadio& GroupAddDlg::radio(winport::UINT id) {
  if (id == kStockRadioId) return stock_radio_;
  return id == kKosdaqRadioId ? kosdaq_radio_ : kospi_radio_;
}

bool GroupAddDlg::OnInitDialog() {
  name_edit_.CreateChild("Edit", hwnd(), kNameEditId);
  multiplier_edit_.CreateChild("Edit", hwnd(), kMultiplierEditId);
  stock_radio_.CreateChild("VQRadio", hwnd(), kStockRadioId);
  kospi_radio_.CreateChild("VQRadio", hwnd(), kKospiRadioId);
  kosdaq_radio_.CreateChild("VQRadio", hwnd(), kKosdaqRadioId);
  ok_button_.CreateChild("VQButton", hwnd(), kOkButtonId);
  cancel_button_.CreateChild("VQButton", hwnd(), kCancelButtonId);
  stock_radio_.set_text(cp949(u8"위탁계좌"));
  kospi_radio_.set_text(cp949(u8"코스피선물"));
  kosdaq_radio_.set_text(cp949(u8"코스닥선물"));
  ok_button_.set_text(cp949(u8"확인"));
  cancel_button_.set_text(cp949(u8"취소"));
  kospi_radio_.SetProperty(terminal::dispid::kCheckSet, std::int64_t{1});
  multiplier_edit_.set_text(multiplier_);
  winport::SetTimer(hwnd(), TIMER_GROUP_FOCUS, kGroupFocusDelayMs);
  return true;
}

bool GroupAddDlg::PreTranslateMessage(winport::MSG& msg) {
  // GetKeyState is negative while the key is down; returning true keeps the key from the focused
  // control.
  if (msg.message == winport::WM_KEYDOWN && msg.wParam == winport::VK_RETURN &&
      winport::GetKeyState(winport::VK_RETURN) < 0) {
    Accept();
    return true;
  }
  return winport::Dialog::PreTranslateMessage(msg);
}

winport::LRESULT GroupAddDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  if (message == winport::WM_TIMER && wParam == TIMER_GROUP_FOCUS) {
    // A window timer repeats until killed; left running, it would pull back the focus and
    // overwrite the multiplier every 100 ms.
    winport::KillTimer(hwnd(), TIMER_GROUP_FOCUS);
    winport::SetFocus(name_edit_.hwnd());
    multiplier_edit_.set_text("1 ");
    return 0;
  }
  return winport::Dialog::WindowProc(message, wParam, lParam);
}

void GroupAddDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>&) {
  if (dispid != terminal::dispid::kClick) return;
  switch (control_id) {
    // The stored kind is shorter than the radio's caption "위탁계좌".
    case kStockRadioId: kind_ = cp949(u8"위탁"); break;
    case kKospiRadioId: kind_ = cp949(u8"코스피선물"); break;
    case kKosdaqRadioId: kind_ = cp949(u8"코스닥선물"); break;
    case kOkButtonId: Accept(); break;
    case kCancelButtonId: EndDialog(winport::IDCANCEL); break;
    default: break;
  }
}

void GroupAddDlg::Accept() {
  const std::string name = winport::Trim(name_edit_.text()).substr(0, kMaxNameLength);
  const std::string multiplier = winport::Trim(multiplier_edit_.text());
  const std::string caption = cp949(u8"그룹 추가");
  if (name.empty()) {
    winport::MessageBox(hwnd(), cp949(u8"그룹명을 입력하십시요."), caption, winport::MB_ICONINFORMATION);
    return;
  }
  if (!IsPositiveWholeNumber(multiplier)) {
    winport::MessageBox(hwnd(), cp949(u8"승수는 1 이상의 정수로 입력하십시요."), caption, winport::MB_ICONINFORMATION);
    return;
  }
  // Stored only after both checks, so a refused entry changes neither member.
  name_ = name;
  multiplier_ = multiplier;
  EndDialog(winport::IDOK);
}

}  // namespace tradepilot
