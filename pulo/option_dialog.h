// The settings dialog "Option": the connection values the hidden window
// keeps, and its two counters.
//
// A headless dialog model (template 135): the caller fills the public values,
// runs DoModal, and on IDOK reads them back; the dialog moves them into its
// controls when it opens and out of them when OK is pressed.  The two check
// boxes are exchanged but change nothing.  Owned by its caller, used on the
// caller's thread.
#ifndef PULO_OPTION_DIALOG_H_
#define PULO_OPTION_DIALOG_H_

#include <string>

#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"

namespace pulo {

// A button with a check state: the dialog's radio buttons and check boxes.
class CheckButton : public winport::Control {
 public:
  bool checked = false;
};

class OptionDialog : public winport::Dialog {
 public:
  static constexpr winport::UINT kTemplateId = 135;
  static constexpr int kCodeCount = 1002;
  static constexpr int kDataCount = 1003;
  static constexpr int kHost = 1004;
  static constexpr int kPort = 1005;
  static constexpr int kResetSymbols = 1006;
  static constexpr int kTrace = 1007;
  static constexpr int kUdp = 1009;
  static constexpr int kTcp = 1010;

  explicit OptionDialog(winport::HWND parent);

  // The exchanged values.  connection: 0 UDP, 1 TCP.
  std::string port;
  std::string host;
  int connection = 0;
  int code_count = 0;
  int data_count = 0;
  bool reset_symbols = false;
  bool trace = false;

  // Controls, for whoever drives the dialog (the responder in tests).
  winport::Control& port_edit() { return port_edit_; }
  winport::Control& host_edit() { return host_edit_; }
  CheckButton& radio(int connection_index) { return connection_index == 0 ? udp_ : tcp_; }
  winport::Control& code_count_label() { return code_count_label_; }
  winport::Control& data_count_label() { return data_count_label_; }
  CheckButton& reset_symbols_box() { return reset_symbols_box_; }
  CheckButton& trace_box() { return trace_box_; }

  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(winport::WORD id, winport::WORD code, winport::HWND control) override;

 private:
  void AddLabel(winport::Control& label, const char8_t* text);
  void CheckConnection(int index);

  winport::Control labels_[5];
  winport::Control port_edit_;
  winport::Control host_edit_;
  CheckButton udp_;
  CheckButton tcp_;
  winport::Control code_count_label_;
  winport::Control data_count_label_;
  CheckButton reset_symbols_box_;
  CheckButton trace_box_;
  winport::Control ok_button_;
  winport::Control cancel_button_;
};

}  // namespace pulo

#endif  // PULO_OPTION_DIALOG_H_
