#include "app/login_dlg.h"

#include "app/registered_messages.h"

namespace bootline {

using namespace winport;

CLoginDlg::CLoginDlg() : Dialog(IDD_LOGIN) { set_caption(kLoginCaption); }

CLoginDlg::~CLoginDlg() {
  if (hwnd() != 0) DestroyWindow(hwnd());
}

LRESULT CLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const RegisteredMessages& messages = Messages();
  if (message == messages.handle_control) return debug_link_.OnHandleControl(wParam, lParam);
  if (message == messages.close_vqrunfrm) {
    main_program_closed_ = true;
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace bootline
