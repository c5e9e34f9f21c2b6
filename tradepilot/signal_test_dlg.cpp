/*
 * Lets the user put together a signal by hand. OnInitDialog builds nine labelled edit fields with
 * default texts, and OnOK copies what they hold into values_, which value() serves after the
 * dialog has ended. Labels, control ids, defaults and the Field enum are matched by index alone,
 * so a change to one has to be made in all of them.
 */
#include "signal_test_dlg.h"

#include "terminal/userstore/request_order.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace {

constexpr const char* kLabels[] = {"Symbol", "OrderType", "Order", "FilledPrice", "TimeFilled",
                                   "System", "Signal",    "Workspace", "Interval"};

// "2026년 12월 17일 21:50:27" of the clock's local time.
std::string TimeFilledText() {
  const std::string now = terminal::CurrentTimeText();  // YYYYMMDDhhmmss
  // substr throws when the start lies past the end, so the time text must have its full length.
  const auto part = [&now](std::size_t at, std::size_t size) { return now.substr(at, size); };
  return winport::cp949(winport::Format("%s년 %s월 %s일 %s:%s:%s", part(0, 4).c_str(), part(4, 2).c_str(),
                                        part(6, 2).c_str(), part(8, 2).c_str(), part(10, 2).c_str(),
                                        part(12, 2).c_str()));
}

}  // namespace

SignalTestDlg::SignalTestDlg() : winport::Dialog(kTemplateId) { set_caption(winport::cp949(u8"자동주문시험용")); }

SignalTestDlg::~SignalTestDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool SignalTestDlg::OnInitDialog() {
  const std::string defaults[] = {"/KS9Z", "LE", "Buy 2 at Market", "9905", TimeFilledText(),
                                  "tt",    "Sig1", "MyWorkspace", "Tick"};
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    // Rows are 26 apart and 22 high, which leaves a gap of 4: the third field (i = 2) starts at
    // 60.
    const int top = 8 + static_cast<int>(i) * 26;
    labels_[i].CreateChild("Static", hwnd(), 0xFFFF, winport::RECT{8, top, 100, top + 22});
    labels_[i].set_text(kLabels[i]);
    edits_[i].CreateChild("Edit", hwnd(), kEditIds[i], winport::RECT{108, top, 320, top + 22});
    edits_[i].set_text(defaults[i]);
  }
  return true;
}

void SignalTestDlg::OnOK() {
  // The texts are taken while the edit controls still exist, before the dialog ends.
  for (std::size_t i = 0; i < edits_.size(); ++i) values_[i] = edits_[i].text();
  EndDialog(winport::IDOK);
}

}  // namespace tradepilot
