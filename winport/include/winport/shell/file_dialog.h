// The open-file dialog.
//
// Nothing is drawn: GetOpenFileName hands the request to the responder
// (message_box.h), whose answer is the file the user chose or none.  Tests
// script the answer and read the request; the demo's responder cancels.
#ifndef WINPORT_FILE_DIALOG_H_
#define WINPORT_FILE_DIALOG_H_

#include <string>

#include "winport/base/types.h"

namespace winport {

// Options of the dialog, with the platform's values; kept for the responder.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
  HWND hwndOwner = 0;
  // Pairs of a description and its patterns, each part ended by "|", the
  // list by one more ("Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||").
  std::string filter;
  std::string default_extension;  // empty: none
  // In: the name the dialog starts with (empty: none).  Out: the chosen
  // file's full path (a Windows path, CP949).
  std::string file;
  DWORD flags = 0;
};

// Shows the dialog.  TRUE with `ofn->file` set to the chosen path; FALSE when
// the user cancelled (`ofn->file` is left as it was).
BOOL GetOpenFileName(OPENFILENAME* ofn);

}  // namespace winport

#endif  // WINPORT_FILE_DIALOG_H_
