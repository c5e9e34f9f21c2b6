#include "risk_notice_dlg.h"

#include <fstream>

#include "terminal/linkboard/linkboard.h"
#include "winport/message_box.h"
#include "winport/path.h"
#include "winport/text.h"

namespace tradepilot {

RiskNoticeDlg::RiskNoticeDlg() : winport::Dialog(kTemplateId) { set_caption(winport::cp949(u8"위험공지")); }

RiskNoticeDlg::~RiskNoticeDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool RiskNoticeDlg::OnInitDialog() {
  notice_.CreateChild("RichEdit20A", hwnd(), kNoticeEditId, winport::RECT{8, 8, 392, 250});
  ReadWarningText();
  return true;
}

void RiskNoticeDlg::ReadWarningText() {
  const std::string file = terminal::GetRunTimePath() + "\\System\\warning.txt";
  std::ifstream in(winport::MapPath(file), std::ios::binary);
  if (!in) {
    // The class library's standard box for a file that cannot be opened.
    winport::AfxMessageBox("'" + file + "' was not found.", winport::MB_ICONEXCLAMATION);
    return;
  }
  std::string text;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the file is read as text
    text += line;
    text += '\n';
  }
  if (in.bad()) {
    winport::AfxMessageBox("Unable to load warning.txt");
    return;
  }
  notice_.set_text(text);
}

}  // namespace tradepilot
