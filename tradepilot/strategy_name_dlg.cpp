/*
 * Implements a dialog that collects a strategy name and one that only holds fixed notice lines. In
 * the first, the add button and the Enter key both end in Accept, which copies the edit's text
 * before closing with OK, while cancel leaves the stored name untouched.
 */
#include "strategy_name_dlg.h"

#include "winport/ui/keyboard.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

StrategyNameDlg::StrategyNameDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent) {
  set_caption(cp949(u8"전략추가"));
}

StrategyNameDlg::~StrategyNameDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool StrategyNameDlg::OnInitDialog() {
  name_edit_.CreateChild("Edit", hwnd(), kNameEditId, winport::RECT{60, 10, 260, 30});
  add_button_.CreateChild("VQButton", hwnd(), kAddButtonId, winport::RECT{270, 10, 320, 30});
  cancel_button_.CreateChild("VQButton", hwnd(), kCancelButtonId, winport::RECT{270, 40, 320, 60});
  add_button_.set_text(cp949(u8"추가"));
  cancel_button_.set_text(cp949(u8"취소"));
  // Under the Win32 dialog convention, returning true lets the system place the focus afterwards,
  // so the edit gets it from a timer instead.
  winport::SetTimer(hwnd(), TIMER_NAME_FOCUS, kNameFocusDelayMs);
  return true;
}

// The text is not checked: an empty edit also ends with OK, so the caller has to judge the name.
void StrategyNameDlg::Accept() {
  name_ = name_edit_.text();
  EndDialog(winport::IDOK);
}

void StrategyNameDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>&) {
  if (dispid != terminal::dispid::kClick) return;
  if (control_id == kAddButtonId) {
    Accept();
  } else if (control_id == kCancelButtonId) {
    EndDialog(winport::IDCANCEL);
  }
}

bool StrategyNameDlg::PreTranslateMessage(winport::MSG& msg) {
  // Enter is caught before normal dispatch, so it accepts the name whichever control has the
  // focus.
  if (msg.message == winport::WM_KEYDOWN && msg.wParam == winport::VK_RETURN &&
      winport::GetKeyState(winport::VK_RETURN) < 0) {
    Accept();
    return true;
  }
  return winport::Dialog::PreTranslateMessage(msg);
}

winport::LRESULT StrategyNameDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  if (message == winport::WM_TIMER && wParam == TIMER_NAME_FOCUS) {
    // A timer repeats until killed; without this the focus would jump back to the edit every 100
    // ms.
    winport::KillTimer(hwnd(), TIMER_NAME_FOCUS);
    winport::SetFocus(name_edit_.hwnd());
    return 0;
  }
  return winport::Dialog::WindowProc(message, wParam, lParam);
}

SymbolNoticeDlg::SymbolNoticeDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent) {
  set_caption(cp949(u8"종목설정 주의사항"));
}

SymbolNoticeDlg::~SymbolNoticeDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool SymbolNoticeDlg::OnInitDialog() {
  for (const char8_t* line : {u8"  주문종목 설정 시 유의사항", u8"시장가를 제외한 모든 주문 형태의 주문가격은 ",
                              u8"TS차트에서 결정됩니다. TS차트 심볼과 자동주문",
                              u8"등록 심볼을 다르게 설정하는 경우 주문 오류가", u8"발생할 수 있으니 주의하시기 바랍니다.",
                              u8"단, 의도적으로 사용하는 경우에는 반드시 메", u8"뉴얼을 숙지하신 후 이용하시기 바랍니다."}) {
    // The heading is the first entry, and the order here is the order shown.
    lines_.push_back(cp949(line));
  }
  return true;
}

}  // namespace tradepilot
