// CLoginDlg, the launcher's one window (dialog 100, caption "Quillon Login").
//
// The window is run modally by the application object and answers the
// registered messages that other programs send to it (the debug viewer's link
// and the main program's close message).  Lives on the user interface
// thread.
#ifndef BOOTLINE_APP_LOGIN_DLG_H_
#define BOOTLINE_APP_LOGIN_DLG_H_

#include <atomic>

#include "app/comms_debug_link.h"
#include "gateway/request_table.h"
#include "winport/dialog.h"

namespace bootline {

inline constexpr winport::UINT IDD_LOGIN = 100;
inline constexpr const char* kLoginCaption = "Quillon Login";

class CLoginDlg : public winport::Dialog {
 public:
  CLoginDlg();
  ~CLoginDlg() override;

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam,
                              winport::LPARAM lParam) override;

  CommsDebugLink& debug_link() { return debug_link_; }
  CRequestDataObList& request_table() { return m_RequestDataObList; }
  // Set once the main program has told the launcher to close.
  bool main_program_closed() const { return main_program_closed_; }

 private:
  CommsDebugLink debug_link_;
  CRequestDataObList m_RequestDataObList;
  std::atomic<bool> main_program_closed_{false};
};

}  // namespace bootline

#endif  // BOOTLINE_APP_LOGIN_DLG_H_
