/*
 * Creates the dialog's controls in code when it opens and keeps the button states itself, since
 * clicks arrive as commands whose handlers set the `checked` flags. Most public values are written
 * back only on OK, but `connection` changes with the click on a radio button, so a caller should
 * use the values only after IDOK.
 */
#include "option_dialog.h"

#include "winport/base/text.h"

namespace pulo {

namespace {

constexpr winport::UINT kStaticId = 0xFFFF;  // labels nobody addresses

}  // namespace

OptionDialog::OptionDialog(winport::HWND parent) : Dialog(kTemplateId, parent) { set_caption("Option"); }

void OptionDialog::AddLabel(winport::Control& label, const char8_t* text) {
  label.CreateChild("Static", hwnd(), kStaticId, {}, winport::cp949(text));
}

bool OptionDialog::OnInitDialog() {
  AddLabel(labels_[0], u8"접 속 포 트 :");
  port_edit_.CreateChild("Edit", hwnd(), kPort);
  AddLabel(labels_[1], u8"접 속 서 버 :");
  host_edit_.CreateChild("Edit", hwnd(), kHost);
  AddLabel(labels_[2], u8"접 속 방 법 :");
  udp_.CreateChild("Button", hwnd(), kUdp, {}, "UDP");
  tcp_.CreateChild("Button", hwnd(), kTcp, {}, "TCP");
  AddLabel(labels_[3], u8"코 드 건 수 :");
  code_count_label_.CreateChild("Static", hwnd(), kCodeCount, {}, "0");
  AddLabel(labels_[4], u8"자 료 건 수 :");
  data_count_label_.CreateChild("Static", hwnd(), kDataCount, {}, "0");
  reset_symbols_box_.CreateChild("Button", hwnd(), kResetSymbols, {}, winport::cp949(u8"심볼 초기화"));
  // The hidden box still takes part in the exchange, so reset_symbols comes back from OK as it
  // went in unless a command toggles it.
  winport::ShowWindow(reset_symbols_box_.hwnd(), winport::SW_HIDE);
  trace_box_.CreateChild("Button", hwnd(), kTrace, {}, "TRACE");
  ok_button_.CreateChild("Button", hwnd(), winport::IDOK, {}, winport::cp949(u8"적  용"));
  cancel_button_.CreateChild("Button", hwnd(), winport::IDCANCEL, {}, winport::cp949(u8"취  소"));

  port_edit_.set_text(port);
  host_edit_.set_text(host);
  CheckConnection(connection);
  // The counters are copied as text once, when the dialog opens.
  code_count_label_.set_text(winport::Format("%d", code_count));
  data_count_label_.set_text(winport::Format("%d", data_count));
  reset_symbols_box_.checked = reset_symbols;
  trace_box_.checked = trace;
  return true;
}

// Keeps the two radio buttons exclusive. An index other than 0 or 1 clears both, and OK then
// stores 0, which is UDP.
void OptionDialog::CheckConnection(int index) {
  connection = index;
  udp_.checked = index == 0;
  tcp_.checked = index == 1;
}

// True means the command was handled here; other IDs, including OK and Cancel, return false.
bool OptionDialog::OnCommand(winport::WORD id, winport::WORD, winport::HWND) {
  switch (id) {
    case kUdp:
      CheckConnection(0);
      return true;
    case kTcp:
      CheckConnection(1);
      return true;
    case kResetSymbols:
      reset_symbols_box_.checked = !reset_symbols_box_.checked;
      return true;
    case kTrace:
      trace_box_.checked = !trace_box_.checked;
      return true;
    default:
      return false;
  }
}

void OptionDialog::OnOK() {
  port = port_edit_.text();
  host = host_edit_.text();
  connection = tcp_.checked ? 1 : 0;
  reset_symbols = reset_symbols_box_.checked;
  trace = trace_box_.checked;
  // Called last, so the public values are complete before the base class handles OK.
  Dialog::OnOK();
}

}  // namespace pulo
