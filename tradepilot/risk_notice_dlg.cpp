/*
 * Shows the warning text from the run-time folder in a rich edit control made as the dialog opens.
 * If the file cannot be read, a message box says so and the dialog still opens, with no text set.
 */
#include "risk_notice_dlg.h"

#include <cerrno>
#include <sstream>

#include "terminal/linkboard/linkboard.h"
#include "winport/os/file.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

RiskNoticeDlg::RiskNoticeDlg() : winport::Dialog(kTemplateId) { set_caption(winport::cp949(u8"위험공지")); }

RiskNoticeDlg::~RiskNoticeDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool RiskNoticeDlg::OnInitDialog() {
  // Has to exist before ReadWarningText sets its text. The window class comes from Riched20.dll,
  // which must be loaded by then.
  notice_.CreateChild("RichEdit20A", hwnd(), kNoticeEditId, winport::RECT{8, 8, 392, 250});
  ReadWarningText();
  return true;
}

void RiskNoticeDlg::ReadWarningText() {
  const std::string file = terminal::GetRunTimePath() + "\\System\\warning.txt";
  const winport::FileResult<std::string> bytes = winport::ReadWholeFile(file);
  if (bytes.status().not_found() || bytes.status().error_number() == EACCES) {
    // The class library's standard box for a file that cannot be opened.
    winport::AfxMessageBox("'" + file + "' was not found.", winport::MB_ICONEXCLAMATION);
    return;
  }
  if (!bytes.ok()) {  // a failure while reading
    winport::AfxMessageBox("Unable to load warning.txt");
    return;
  }
  std::istringstream in(*bytes);
  std::string text;
  std::string line;
  // getline drops the line feed, so one is put back after each line, the last included: "a\r\nb"
  // becomes "a\nb\n".
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the file is read as text
    text += line;
    text += '\n';
  }
  notice_.set_text(text);
}

}  // namespace tradepilot
